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
# The same for the package's changelog, whose first line names the newest version.
file(STRINGS ${QUORVEL_PACKAGING_DIR}/changelog quorvel_changelog_head LIMIT_COUNT 1)
if(NOT quorvel_changelog_head MATCHES "^quorvel \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with '${quorvel_changelog_head}', the project "
                        "is ${PROJECT_VERSION}; add an entry for it")
endif()

# A stripped installation (`cmake --install --strip`, and the package) strips the programs as
# Debian's dh_strip does: CMake's bare `strip` keeps the compiler's .comment and the .note
# section; the notes that must stay (the build-id, the ABI tag) lie in sections of their own.
function(quorvel_install_program target)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(
                COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                        --strip-unneeded \"${installed}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endfunction()

quorvel_install_program(quorvel-cli)

# Debian wants manual pages and changelogs compressed, at the highest level; -n keeps the name
# and time stamp out, so the package builds byte for byte the same.
function(quorvel_install_compressed file destination)
    get_filename_component(name ${file} NAME)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(
        OUTPUT ${compressed}
        COMMAND gzip -9 -n -c ${QUORVEL_PACKAGING_DIR}/${file} > ${compressed}
        DEPENDS ${QUORVEL_PACKAGING_DIR}/${file}
        VERBATIM)
    add_custom_target(${name}_compressed ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()
function(quorvel_install_man_page name)
    quorvel_install_compressed(${name}.1 ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
quorvel_install_man_page(quorvel-cli)

# Quorvel is its own upstream, a native package in Debian's terms: its one changelog is
# changelog.gz.
set(quorvel_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/quorvel)
install(FILES ${QUORVEL_PACKAGING_DIR}/copyright DESTINATION ${quorvel_doc_dir})
quorvel_install_compressed(changelog ${quorvel_doc_dir})

# Builds without the desktop program (the sanitizer preset) install the console program alone.
if(TARGET quorvel)
    quorvel_install_program(quorvel)
    quorvel_install_man_page(quorvel)
    install(FILES ${QUORVEL_PACKAGING_DIR}/${QUORVEL_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    install(FILES ${QUORVEL_PACKAGING_DIR}/${QUORVEL_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/quorvel.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/64x64/apps)
endif()
