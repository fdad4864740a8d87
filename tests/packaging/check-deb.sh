#!/usr/bin/env bash
# Builds the Debian package of a build tree, unpacks it into a scratch root and checks
# what a user gets from `apt install ./pictomill_*.deb`: the program, its menu entry and
# icon, its manual page, licence and changelog, and dependencies that name every Debian
# package the program needs. lintian must find no error in it.
#   check-deb.sh CPACK BUILD_DIR VERSION       VERSION: the program's, without the revision
set -euo pipefail
cpack=$1 build=$2 version=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || { cat "$scratch/cpack.log" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
debs=("$scratch"/out/pictomill_"$version"-*_"$(dpkg --print-architecture)".deb)
[ -f "${debs[0]}" ] || { ls "$scratch/out" >&2; echo "FAIL: no package pictomill_$version-*.deb" >&2; exit 1; }
deb=${debs[0]}
echo "package: ${deb##*/}"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = pictomill ] || fail "Package is '$(field Package)'"
[[ "$(field Version)" =~ ^$version-[0-9]+$ ]] || fail "Version is '$(field Version)', expected $version-<revision>"
[ "$(field Section)" = graphics ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ -n "$(field Description)" ] || fail "no Description"
depends=$(field Depends)
echo "Depends: $depends"
# The names alone, one a line, without versions or alternatives.
depends_names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*)//; s/:any//; s/[[:space:]]//g' | grep -v '^$')
# The Qt libraries the program links, the converter it runs and the package of the sRGB
# profile it converts colours with. Debian renames a library's package with a "t64" suffix
# when its ABI changed for 64-bit time (Debian 13: libqt6core6t64).
for p in libqt6widgets6 libqt6gui6 libqt6core6 imagemagick icc-profiles-free; do
    grep -qxE "${p}(t64)?" <<<"$depends_names" || fail "Depends does not name $p (or ${p}t64)"
done
# The profile is found at the path that package installs, and is no file of this one.
srgb=/usr/share/color/icc/sRGB.icc
if owner=$(dpkg-query -S "$srgb" 2>/dev/null); then
    grep -qx "${owner%%:*}" <<<"$depends_names" || fail "$srgb comes from ${owner%%:*}, which Depends does not name"
fi

# Files, as dpkg would place them.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
bin=$root/usr/bin/pictomill
desktop=$root/usr/share/applications/pictomill.desktop
icon=$root/usr/share/icons/hicolor/scalable/apps/pictomill.svg
metainfo=$root/usr/share/metainfo/org.pictomill.Pictomill.metainfo.xml
[ -x "$bin" ] || fail "no executable usr/bin/pictomill"
[ -f "$desktop" ] || fail "no usr/share/applications/pictomill.desktop"
[ -f "$icon" ] || fail "no icon usr/share/icons/hicolor/scalable/apps/pictomill.svg"
# Settings files: their type, opened by the desktop entry, and the shipped starting places.
[ -f "$root/usr/share/mime/packages/pictomill.xml" ] || fail "no usr/share/mime/packages/pictomill.xml"
grep -q 'application/x-pictomill-settings' "$desktop" || fail "the desktop entry does not open settings files"
[ -f "$root/usr/share/pictomill/settings/Photos for the web.pictomill" ] \
    || fail "no usr/share/pictomill/settings/Photos for the web.pictomill"
if [ -f "$metainfo" ]; then
    # Errors fail, warnings are listed, as with lintian: AppStream 1.0 (Debian 13) fails the
    # validation for a warning that 0.16 (Debian 12) does not know, a missing homepage.
    appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 || true
    cat "$scratch/appstream.log"
    ! grep -q '^E: ' "$scratch/appstream.log" || fail "appstreamcli finds errors in the AppStream metainfo"
    grep -q '<launchable type="desktop-id">pictomill.desktop</launchable>' "$metainfo" \
        || fail "the metainfo does not launch pictomill.desktop"
else
    fail "no usr/share/metainfo/org.pictomill.Pictomill.metainfo.xml"
fi

# The documents Debian asks for: a machine-readable copyright file that names the licence,
# a changelog whose last entry is this package's version, and the manual page.
doc=$root/usr/share/doc/pictomill
if [ -f "$doc/copyright" ]; then
    head -1 "$doc/copyright" | grep -q '^Format: .*copyright-format/1.0/' || fail "copyright is not machine-readable"
    grep -qx 'License: GPL-3+' "$doc/copyright" || fail "copyright does not name GPL-3+"
else
    fail "no usr/share/doc/pictomill/copyright"
fi
if [ -f "$doc/changelog.Debian.gz" ]; then
    top=$(zcat "$doc/changelog.Debian.gz" | head -1)
    [[ "$top" == "pictomill ($(field Version)) "* ]] || fail "changelog starts '$top', not with the package's version"
else
    fail "no usr/share/doc/pictomill/changelog.Debian.gz"
fi
manual=$root/usr/share/man/man1/pictomill.1.gz
if [ -f "$manual" ]; then
    zcat "$manual" | grep -q '^\.TH PICTOMILL 1 ' || fail "the manual page has no PICTOMILL(1) title"
else
    fail "no usr/share/man/man1/pictomill.1.gz"
fi

if [ -f "$desktop" ]; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
    key() { sed -n "s/^$1=//p" "$desktop"; }
    [ "$(key Name)" = Pictomill ] || fail "desktop entry Name is '$(key Name)'"
    [ "$(key Terminal)" = false ] || fail "desktop entry Terminal is '$(key Terminal)'"
    [ -n "$(key Comment)" ] || fail "desktop entry has no Comment"
    grep -qE '(^|;)Graphics(;|$)' <<<"$(key Categories)" || fail "desktop entry is not in Graphics"
    exec_program=$(key Exec | cut -d' ' -f1)
    [ -x "$root/usr/bin/$exec_program" ] || fail "desktop entry starts '$exec_program', not in usr/bin"
    [ "$(key Icon)" = pictomill ] || fail "desktop entry Icon is '$(key Icon)'"
    # File managers offer "Open with" for the types listed, handing over the files (%F).
    [[ "$(key Exec)" == *' %F' ]] || fail "desktop entry Exec does not take files (%F)"
    grep -qE '(^|;)image/png(;|$)' <<<"$(key MimeType)" || fail "desktop entry lists no image types"
fi
if [ -f "$icon" ]; then
    rsvg-convert -w 48 -h 48 "$icon" -o "$scratch/icon.png" || fail "the icon does not render"
fi

# The package that owns a file. dpkg records a file under the path its package ships it at,
# which on a merged-/usr system may differ from the linker's by a /usr prefix or a link.
package_of() {
    local real candidate
    real=$(readlink -f "$1")
    for candidate in "$1" "$real" "${1#/usr}" "${real#/usr}" "/usr$1" "/usr$real"; do
        dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1 | grep . && return 0
    done
    return 1
}

if [ -x "$bin" ]; then
    # Every library the program links must come from a package that Depends names.
    for lib in $(objdump -p "$bin" | awk '$1 == "NEEDED" { print $2 }'); do
        path=$(ldd "$bin" | awk -v l="$lib" '$1 == l { print $3 }')
        [ -n "$path" ] && [ "$path" != "not" ] || { fail "$lib is not found"; continue; }
        owner=$(package_of "$path") || { fail "no Debian package owns $path"; continue; }
        grep -qx "$owner" <<<"$depends_names" || fail "$lib comes from $owner, which Depends does not name"
    done
    # The installed program starts and keeps running (it has no window of its own to close
    # here, so staying up for a while is the sign that it loaded).
    set +e
    QT_QPA_PLATFORM=offscreen timeout 2 "$bin" >"$scratch/run.log" 2>&1
    status=$?
    set -e
    [ "$status" -eq 124 ] || { cat "$scratch/run.log" >&2; fail "the installed program ended at once (status $status)"; }
fi

# The dependencies resolve on this Debian: apt would install the package.
apt-get install -s "$deb" >"$scratch/apt.log" 2>&1 && grep -q '^Inst pictomill ' "$scratch/apt.log" \
    || { cat "$scratch/apt.log" >&2; fail "apt-get cannot install the package"; }

# Debian's own checks of a package. Warnings are listed, errors fail. lintian says once that
# it runs as root, which is how the checks run in CI; that line is no finding.
set +e
lintian --fail-on error --display-info "$deb" 2>&1 | grep -v '^running with root privileges is not recommended!$' >"$scratch/lintian.log"
status=${PIPESTATUS[0]}
set -e
cat "$scratch/lintian.log"
[ "$status" -eq 0 ] || fail "lintian finds errors in the package (status $status)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "package checks passed"
