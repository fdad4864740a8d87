# The Debian package: `cpack -G DEB` in a build directory makes
# pictomill_<version>-<revision>_<arch>.deb, which installs under /usr.
include(${PROJECT_SOURCE_DIR}/cmake/gzipped.cmake)
set(PICTOMILL_MAINTAINER "Pictomill Developers <developers@pictomill.invalid>"
    CACHE STRING "Maintainer named in the Debian package, its changelog and its copyright file")
# The revision of the packaging of this version; the package is no native Debian one, so
# its changelog is changelog.Debian.
set(PICTOMILL_DEB_REVISION 1)
set(PICTOMILL_DEB_VERSION ${PROJECT_VERSION}-${PICTOMILL_DEB_REVISION})

# What Debian asks of every package beside the program: its licence and its changelog.
set(docdir ${CMAKE_INSTALL_DATADIR}/doc/pictomill)
configure_file(${PROJECT_SOURCE_DIR}/data/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${docdir})
configure_file(${PROJECT_SOURCE_DIR}/data/changelog.Debian.in changelog.Debian @ONLY)
pictomill_install_gzipped(${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian changelog.Debian.gz ${docdir})

set(CPACK_PACKAGE_NAME pictomill)
set(CPACK_PACKAGE_VENDOR Pictomill)
set(CPACK_PACKAGE_CONTACT "${PICTOMILL_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "batch converter and processor for image files")
set(CPACK_PACKAGE_DESCRIPTION
    "Pictomill converts and processes many image files in one run. Pick a folder,\n"
    "select the files, tick the operations to apply, choose an output format and\n"
    "press Process: for every selected file Pictomill runs ImageMagick's convert\n"
    "once and waits for it before it goes on to the next. Every converter command\n"
    "line is listed in its Error Console.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PICTOMILL_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# dpkg-shlibdeps names the libraries the binary links (the Qt 6 runtime among them);
# the converter is started by name, so it is named here, and so is the package of the sRGB
# profile that "-profile" converts colours with (engine/commands/srgbprofile.h).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "imagemagick, icc-profiles-free")
# The window asks for Arial; this is the metric-compatible face Debian substitutes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation2)

include(CPack)
