# The Debian package: `cpack -G DEB` in the build tree makes quorvel_<version>_amd64.deb from the
# install rules of Install.cmake.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
# The default drops the fourth part of the version.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "The Quorvel developers <quorvel@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "CPU benchmark for integer, floating-point and 48-bit real arithmetic")
# Debian's description lines stay within 80 columns; CPack indents them but does not wrap them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Quorvel times long chains of dependent arithmetic operations on 32-bit\n"
    "integers, 64-bit doubles and a 48-bit real converted by integer code, and\n"
    "shows one score for each beside those of a reference processor. Every\n"
    "accepted run is appended to Quorvel.txt in the current directory.\n"
    "The package holds the desktop program quorvel and the console program\n"
    "quorvel-cli.")
set(CPACK_PACKAGE_HOMEPAGE_URL https://github.com/quorvel/quorvel)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from what the binaries link (dpkg-shlibdeps); what is loaded at run time
# without being linked is named here: every font that the windows ask for (PT Sans for the
# captions, Liberation Sans for the chart's labels) and Qt's platform plugins, X11's and
# Wayland's, without which no display can be opened.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The system's messages are shown in Russian from the C library's catalogue (libc-l10n) in a
# Russian locale, which the locales package generates; without them they stay in English.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libc-l10n, locales")
# Qt's own translations are only recommended too: without them the file dialog and the
# standard buttons speak English and nothing else changes.
if(TARGET quorvel)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "fonts-paratype, fonts-liberation2, qt6-qpa-plugins, qt6-wayland")
    string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS ", qt6-translations-l10n")
endif()

include(CPack)
