#include "engine/run/runscript.h"

#include "engine/files/nativename.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include "engine/files/standins.h"
#include "engine/run/existingoutputs.h"
#include "engine/run/runsummary.h"

using namespace Qt::StringLiterals;

namespace {

// What the script does with each conversion line. It is a program of its own, handed to
// "sh -c", so that every line that --jobs prints carries it whole: it holds no single quote
// and no comment, and every command ends in ";" or an opening word, so that its lines joined
// with blanks are the same program.
constexpr char jobProgram[] = R"sh(
mode=$1; threads=$2; name=$3; dest=$4; format=$5; link=$6; folder=$7; others=$8; shift 8;
reserved=; tmp=;
fail() { printf "pictomill: %s was not converted: %s\n" "$name" "$1" >&2; exit 1; };
cleanup() {
  if [ -n "$reserved" ]; then rm -f -- "$reserved" "$reserved.$format" "$reserved"-[0-9]*".$format"; fi;
  if [ -n "$tmp" ]; then rm -f -- "$tmp/$link" "$tmp/out"; rm -r -f -- "$tmp"; fi;
};
trap cleanup EXIT; trap "exit 129" HUP; trap "exit 130" INT; trap "exit 143" TERM;
if [ "$folder" != - ]; then cd -- "$folder" || fail "cannot enter the folder $folder"; fi;
if [ "$threads" = one ]; then MAGICK_THREAD_LIMIT=${MAGICK_THREAD_LIMIT:-1}; export MAGICK_THREAD_LIMIT; fi;
src=$2;
if [ ! -e "$src" ] && [ ! -L "$src" ]; then fail "\"$src\" does not exist"; fi;
if [ ! -f "$src" ]; then fail "\"$src\" is not a regular file"; fi;
if [ "$src" -ef "$dest" ]; then fail "it would be written over itself"; fi;
case $dest in */*) dir=${dest%/*}/;; *) dir=;; esac;
case $dir in /*) absdir=$dir;; *) absdir=$PWD/$dir;; esac;
if [ -n "$dir" ] && [ ! -d "$dir" ]; then mkdir -p -- "$dir" || fail "cannot make the folder $dir"; fi;
k=0;
while try=${dir}.pictomill-sh$$-${job_id:-0}-$k; ! (set -C; : >"$try") 2>/dev/null; do
  k=$((k + 1));
  if [ $k -ge 100 ]; then fail "cannot make a temporary file in the destination folder"; fi;
done;
reserved=$try;
out=$reserved.$format;
if [ "$link" != - ]; then
  base=${TMPDIR:-/tmp};
  case $base in /*) ;; *) base=/tmp;; esac;
  case $base in *[][%{}*?]*) base=/tmp;; esac;
  if [ ! -d "$base" ] || [ ! -w "$base" ]; then base=/tmp; fi;
  k=0;
  while try=$base/pictomill-sh$$-${job_id:-0}-$k; ! mkdir -m 700 -- "$try" 2>/dev/null; do
    k=$((k + 1));
    if [ $k -ge 100 ]; then fail "cannot make a temporary folder in $base"; fi;
  done;
  tmp=$try;
  case $src in /*) abssrc=$src;; *) abssrc=$PWD/$src;; esac;
  ln -s -- "$abssrc" "$tmp/$link" && ln -s -- "$absdir" "$tmp/out" || fail "cannot make links in $tmp";
  out=$tmp/out/${reserved##*/}.$format;
fi;
n=$#; i=0;
for arg in "$@"; do
  i=$((i + 1));
  if [ $i -eq 2 ] && [ "$link" != - ]; then arg=$tmp/$link; fi;
  if [ $i -eq $n ]; then arg=$format:$out; fi;
  set -- "$@" "$arg";
done;
shift $n;
status=0; "$@" </dev/null || status=$?;
if [ $status -gt 128 ]; then fail "convert was killed by signal $((status - 128))"; fi;
if [ $status -ne 0 ]; then fail "convert exited with status $status"; fi;
case ${dest##*/} in ?*.*) ext=.${dest##*.};; *) ext=;; esac;
stem=${dest%"$ext"};
if [ -s "$reserved.$format" ]; then numbered=no; set -- "$reserved.$format";
else numbered=yes; set --; k=0;
  while [ -s "$reserved-$k.$format" ]; do set -- "$@" "$reserved-$k.$format"; k=$((k + 1)); done;
fi;
if [ $# -eq 0 ]; then fail "convert exited with status 0 but wrote no \"$dest\""; fi;
target() { if [ $numbered = yes ]; then to=$stem-$1$ext; else to=$dest; fi; };
k=0;
for made in "$@"; do
  target $k; k=$((k + 1));
  if [ $numbered = yes ]; then case /$others/ in */"${to##*/}"/*)
    fail "its frame would replace \"$to\", another output of this run";; esac; fi;
  if [ -d "$to" ]; then fail "\"$to\" is a folder"; fi;
  if [ "$mode" = keep ] && { [ -e "$to" ] || [ -L "$to" ]; }; then
    fail "\"$to\" exists already (run the script with --replace to replace it)";
  fi;
done;
k=0;
for made in "$@"; do
  target $k; k=$((k + 1));
  if [ "$mode" = replace ]; then mv -f -- "$made" "$to" || fail "cannot rename \"$made\" to \"$to\"";
  else ln -- "$made" "$to" 2>/dev/null || fail "\"$to\" exists already (run the script with --replace to replace it)";
    rm -f -- "$made"; fi;
  printf "%s\n" "$to";
done;
exit 0;
)sh";

// With the files' dates kept, each output takes its source's once it has its real name.
constexpr char keepDatesStep[] =
    R"sh(touch -r "$src" -- "$to" || fail "cannot give \"$to\" the dates of \"$src\"";
  )sh";

QByteArray jobProgramFor(const ConversionSettings &settings)
{
    QByteArray program = jobProgram;
    if (settings.keepSourceDates) {
        const QByteArray printed = "printf \"%s\\n\" \"$to\";";
        program.insert(program.lastIndexOf(printed), keepDatesStep);
    }
    return program;
}

// Option handling and the three ways of running the conversions listed above it.
constexpr char runner[] = R"sh(
usage() {
    echo "usage: sh $0 [--replace] [-j N] [--jobs]" >&2
    exit 2
}
replace=keep
at_once=
print_jobs=no
while [ $# -gt 0 ]; do
    case $1 in
        --replace) replace=replace ;;
        --jobs) print_jobs=yes ;;
        -j) [ $# -ge 2 ] || usage; at_once=$2; shift ;;
        -j*) at_once=${1#-j} ;;
        *) usage ;;
    esac
    shift
done
case $at_once in
    '') ;;
    *[!0-9]* | 0*) echo "pictomill: -j takes how many conversions run at once: 1 or more" >&2; exit 2 ;;
esac

# A line may hold "$nl" for a newline in a name, so that each conversion stays one line.
nl_definition='nl=$(printf "\nx"); nl=${nl%x}; '
eval "$nl_definition"
job_line=
rest=$job
while :; do
    case $rest in
        *"$nl"*) job_line="$job_line${rest%%"$nl"*} "; rest=${rest#*"$nl"} ;;
        *) job_line=$job_line$rest; break ;;
    esac
done

# The conversion lines alone.
lines() {
    conversions | while IFS= read -r line; do
        case $line in '' | '#'*) continue ;; esac
        printf '%s\n' "$line"
    done
}

# Each conversion as one shell command, one per line. A failed one sets pictomill_failed and
# fails itself, so that sh, xargs and GNU parallel all see it; for sh, which ends with the
# status of its last line, a last line says whether any failed.
print_commands() {
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        case $line in *'"$nl"'*) printf '%s' "$nl_definition" ;; esac
        printf "sh -c '%s' pictomill-job %s one %s || { pictomill_failed=1; false; }\n" "$job_line" "$replace" "$line"
    done
}

if [ $print_jobs = yes ]; then
    lines | print_commands
    echo 'exit ${pictomill_failed:-0}'
    exit 0
fi

# Without --replace, every output's name is looked at before the first conversion: a file
# whose output exists is named and left out (kept, which is no failure), the others are
# converted. (Each conversion looks again as it ends, frames included, and keeps a file that
# came meanwhile.)
total=0
todo=$(lines | {
    while IFS= read -r line; do
        total=$((total + 1))
        eval "set -- $line"
        if [ $replace = keep ] && (if [ "$5" != - ]; then cd -- "$5" || exit 1; fi; [ -e "$2" ] || [ -L "$2" ]); then
            printf 'pictomill: %s was not converted: "%s" exists already (run the script with --replace to replace it)\n' "$1" "$2" >&2
            continue
        fi
        printf '%s\n' "$line"
    done
    printf '%s\n' "$total"
})
total=${todo##*"$nl"}
todo=${todo%"$total"}

if [ -n "$at_once" ]; then
    # At most N at once: once N run, the oldest is waited for before the next starts. Each
    # job has a number of its own for its temporary names.
    printf '%s' "$todo" | {
        failed=0
        job_id=0
        running=
        while IFS= read -r line; do
            [ -n "$line" ] || continue
            eval "set -- $line"
            job_id=$((job_id + 1))
            (set -- "$replace" one "$@"; eval "$job") </dev/null &
            running="$running $!"
            set -- $running
            if [ $# -ge "$at_once" ]; then
                wait "$1" || failed=$((failed + 1))
                shift
                running="$*"
            fi
        done
        for pid in $running; do
            wait "$pid" || failed=$((failed + 1))
        done
        if [ $failed -gt 0 ]; then
            echo "pictomill: not every file was converted" >&2
            exit 1
        fi
    }
    exit
fi

printf '%s' "$todo" | {
    failed=0
    while IFS= read -r line; do
        [ -n "$line" ] || continue
        eval "set -- $line"
        (set -- "$replace" any "$@"; eval "$job") </dev/null || failed=$((failed + 1))
    done
    if [ $failed -gt 0 ]; then
        echo "pictomill: not converted: $failed of the $total files" >&2
        exit 1
    fi
}
)sh";

// Every text of the script goes through here on its way to bytes: file names reach the
// converter as the run handed them over.
QByteArray scriptBytes(const QString &text)
{
    return encodeFileName(text);
}

bool isPlainWord(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    for (const char c : bytes) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || QByteArrayView("_-+=%@:,./").contains(c);
        if (!plain)
            return false;
    }
    return true;
}

// One shell word that stands for exactly text, on one line: single quotes, each quote in
// the text as '\'' and each newline as "$nl" between quoted pieces.
QByteArray shellWord(const QString &text)
{
    const QByteArray bytes = scriptBytes(text);
    if (isPlainWord(bytes))
        return bytes;
    QByteArray word = "'";
    for (const char c : bytes) {
        if (c == '\'')
            word += "'\\''";
        else if (c == '\n')
            word += "'\"$nl\"'";
        else
            word += c;
    }
    word += '\'';
    // Pieces left empty by a quote or newline at either end read the same without them.
    if (word.size() > 2 && word.startsWith("''"))
        word.remove(0, 2);
    if (word.size() > 2 && word.endsWith("''"))
        word.chop(2);
    return word;
}

// For comments: one line, whatever the text holds.
QByteArray commentText(const QString &text)
{
    QByteArray bytes = scriptBytes(text);
    for (char &c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    return bytes;
}

// What the run composed for the file; composed again from the run's settings where the record
// holds none.
FileCommand commandOf(const FileRecord &file, const CommandComposer &composer)
{
    FileCommand command = composer.compose(file.fileName);
    if (!file.composedArguments.isEmpty())
        command.arguments = file.composedArguments;
    if (!file.destinationPath.isEmpty())
        command.destinationPath = file.destinationPath;
    return command;
}

// The other outputs of the run that the output's numbered frames would replace, by name,
// each followed by "/" (which no file name holds); "-" for none.
QString framesOfOthers(const QString &destination, const ExistingOutputs &outputs)
{
    const QString name = QFileInfo(destination).fileName();
    QStringList others = outputs.namesFor(name);
    others.removeAll(name);
    return others.isEmpty() ? QStringLiteral("-") : others.join(QLatin1Char('/')) + QLatin1Char('/');
}

QByteArray conversionLine(const FileRecord &file, const RunRecord &record, const CommandComposer &composer,
                          const ExistingOutputs &outputs)
{
    const FileCommand command = commandOf(file, composer);
    const QString source = command.arguments.value(1);
    const QString &destination = command.destinationPath;
    const bool relative = !QDir::isAbsolutePath(source) || !QDir::isAbsolutePath(destination);
    const QString folder =
        relative && !record.workingFolder.isEmpty() ? record.workingFolder : QStringLiteral("-");
    const QString link = needsStandIns(source, destination) ? standInInputName(source) : QStringLiteral("-");
    QByteArrayList words{
        shellWord(file.fileName), shellWord(destination), shellWord(trimmedFormat(record.settings.format)),
        shellWord(link),          shellWord(folder),      shellWord(framesOfOthers(destination, outputs))};
    for (const QString &argument : command.arguments)
        words += shellWord(argument);
    return words.join(' ');
}

QByteArray header(const RunRecord &record)
{
    QByteArray text = "#!/bin/sh\n# " + commentText(runSummary(record)) + "\n";
    text += "# Saved by Pictomill from its last run. It redoes each of the run's conversions with\n"
            "# the argument vector Pictomill gave convert, and with the same care: names that\n"
            "# ImageMagick would read as patterns reach it through plainly named links in a\n"
            "# private temporary folder; each output is written under a temporary name beside\n"
            "# its real one and renamed only once convert has ended well (numbered frames too);\n"
            "# a file that exists already is kept unless the script is run with --replace:\n"
            "# without it, every output's name is looked at before the first conversion, and\n"
            "# the files whose outputs exist are named and left out.\n"
            "#\n"
            "# Usage: sh SCRIPT [--replace] [-j N] [--jobs]\n"
            "#   --replace  replace output files that exist already\n"
            "#   -j N       run N conversions at once, each with one\n"
            "#              ImageMagick thread (MAGICK_THREAD_LIMIT=1 unless set)\n"
            "#   --jobs     print one self-contained shell command per conversion, one per\n"
            "#              line, instead of running them, for sh, xargs or GNU parallel, also\n"
            "#              across machines that share these folders:\n"
            "#                sh SCRIPT --jobs | sh\n"
            "#                sh SCRIPT --jobs | parallel\n"
            "#                sh SCRIPT --jobs | parallel -S host1,host2\n"
            "# Ends with status 0 only if every file was converted (through sh, xargs and\n"
            "# parallel too, for --jobs); each file that was not is named on standard error.\n"
            "# Converted outputs are printed on standard output.\n"
            "#\n"
            "# Settings of the run:\n";
    text += "#   source folder:       " + commentText(record.settings.sourceFolder) + "\n";
    text += "#   destination folder:  " + commentText(record.settings.destinationFolder) + "\n";
    text += "#   format:              " + commentText(trimmedFormat(record.settings.format)) + "\n";
    QByteArray operations = "#   operations:          ";
    if (record.settings.operations.isEmpty())
        text += operations + "none\n";
    for (const OperationArgument &operation : record.settings.operations) {
        text += operations + commentText(operation.text) + "\n";
        operations = "#                        ";
    }
    text += "#   converters at once:  " + QByteArray::number(record.convertersAtOnce) + "\n";
    if (record.settings.keepSourceDates)
        text += "#   outputs take the dates of their sources (touch -r)\n";
    const QList<FileRecord> missed = filesNotConverted(record);
    if (!missed.isEmpty()) {
        text += "#\n# Not converted last time (" + QByteArray::number(missed.size()) + " of "
                + QByteArray::number(record.files.size()) + "), marked below:\n";
        for (const FileRecord &file : missed)
            text += "#   " + commentText(file.fileName) + ": " + commentText(notConvertedReason(file)) + "\n";
    }
    return text;
}

// The programs the script runs, each looked up once before anything is done: everything else
// it does is the shell's own.
QByteArray toolCheck(const RunRecord &record, const CommandComposer &composer)
{
    QStringList programs;
    for (const FileRecord &file : record.files)
        if (const QString program = commandOf(file, composer).arguments.value(0); !programs.contains(program))
            programs += program;
    if (programs.isEmpty())
        programs += composer.compose(QStringLiteral("x")).arguments.first();
    programs += {u"mkdir"_s, u"mv"_s, u"ln"_s, u"rm"_s};
    if (record.settings.keepSourceDates)
        programs += u"touch"_s; // gives each output its source's dates
    QByteArray words;
    for (const QString &program : std::as_const(programs))
        words += ' ' + shellWord(program);
    return "\n# Besides the shell's own commands, the script runs only these: it stops before doing\n"
           "# anything when one of them is missing.\n"
           "for program in"
           + words
           + "; do\n"
             "    command -v \"$program\" >/dev/null 2>&1 || {\n"
             "        printf 'pictomill: %s is missing: this script needs it (is it on PATH?)\\n' "
             "\"$program\" >&2\n"
             "        exit 2\n"
             "    }\n"
             "done\n";
}

QByteArray conversions(const RunRecord &record, const CommandComposer &composer)
{
    QByteArray text =
        "# The run's conversions, one per line: the file's name, its output, the format, the\n"
        "# name of the link that stands in for the input (- when the names need none), the\n"
        "# folder that relative names count from (- when every name is absolute), the other\n"
        "# outputs of the run that its numbered frames must not replace (each name ended by\n"
        "# /, or -), then the argument vector given to convert. Lines starting with # are\n"
        "# skipped.\n"
        "conversions() {\n"
        "    while IFS= read -r line; do printf '%s\\n' \"$line\"; done <<'END_OF_CONVERSIONS'\n";
    // Every output is in the one folder, in the one format.
    QSet<QString> names;
    for (const FileRecord &file : record.files)
        names.insert(QFileInfo(commandOf(file, composer).destinationPath).fileName());
    const ExistingOutputs outputs(names, trimmedFormat(record.settings.format));
    for (const FileRecord &file : record.files) {
        if (file.end != FileRecord::End::Converted)
            text += "# not converted last time: " + commentText(notConvertedReason(file)) + "\n";
        text += conversionLine(file, record, composer, outputs) + "\n";
    }
    text += "END_OF_CONVERSIONS\n}\n";
    return text;
}

} // namespace

QByteArray runScript(const RunRecord &record)
{
    const CommandComposer composer(record.settings); // once: it looks the converter up on PATH
    QByteArray script = header(record);
    script += toolCheck(record, composer);
    script += "\n# One file's conversion, a program of its own for \"sh -c\" so that each command\n"
              "# line printed by --jobs carries it whole. Its arguments: keep or replace, one or\n"
              "# any (ImageMagick threads), then the fields of one conversion line below.\n"
              "# Its steps: enter the run's folder when names are relative to it; reserve a\n"
              "# temporary output name beside the real one (a file made only where none is) and,\n"
              "# for names convert would\n"
              "# misread, make a private temporary folder with links to the input and to the\n"
              "# destination folder; run convert with the vector, the source and the output\n"
              "# swapped for those names; then give the output, or each numbered frame, its real\n"
              "# name: with --replace by mv, a rename within the folder; without it by ln then rm,\n"
              "# which takes the name only while it is free, however late a file came there. A\n"
              "# frame never takes the name of another output of the run, and a source that is\n"
              "# not a regular file (a FIFO would hold convert for good) is refused. A trap\n"
              "# removes whatever temporary file or link is left, however the job ends.\n"
              "job='";
    script += jobProgramFor(record.settings);
    script += "'\n\n";
    script += conversions(record, composer);
    script += runner;
    return script;
}
