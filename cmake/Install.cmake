# Where `cmake --install` and the Debian package put Quorvel: the two programs, and for the
# desktop program its menu entry, icon and AppStream metainfo, all under the FHS names that
# GNUInstallDirs gives for the chosen prefix.
include(GNUInstallDirs)

set(QUORVEL_APP_ID io.github.quorvel.Quorvel)
set(QUORVEL_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# The metainfo's release list is written by hand; a version bump without its release entry
# would ship metadata that names the wrong version.
file(READ ${QUORVEL_PACKAGING_DIR}/${QUORVEL_APP_ID}.metainfo.xml quorvel_metainfo)
string(REGEX MATCH "<release version=\"([^\"]+)\"" quorvel_metainfo_release "${quorvel_metainfo}")
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/${QUORVEL_APP_ID}.metainfo.xml: the newest release is "
                        "'${CMAKE_MATCH_1}', the project is ${PROJECT_VERSION}; add a <release> entry")
endif()

install(TARGETS quorvel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian wants compressed manual pages; -n keeps the name and time stamp out, so the package
# builds byte for byte the same.
function(quorvel_install_man_page name)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.1.gz)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND gzip -9 -n -c ${QUORVEL_PACKAGING_DIR}/${name}.1 > ${compressed}
        DEPENDS ${QUORVEL_PACKAGING_DIR}/${name}.1
        VERBATIM)
    add_custom_target(${name}_man_page ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
quorvel_install_man_page(quorvel-cli)

install(FILES ${QUORVEL_PACKAGING_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel)

# Builds without the desktop program (the sanitizer preset) install the console program alone.
if(TARGET quorvel)
    install(TARGETS quorvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    quorvel_install_man_page(quorvel)
    install(FILES ${QUORVEL_PACKAGING_DIR}/${QUORVEL_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    install(FILES ${QUORVEL_PACKAGING_DIR}/${QUORVEL_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/quorvel.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/64x64/apps)
endif()
