# What the release build, the one that the Debian package is made from, adds to every program,
# library and test before the folders are read.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    return()
endif()

# The hardening that Debian asks of its packages and lintian checks: fortified string and
# memory functions, the stack protector, format checks, relocations read-only and bound at
# start (relro, bind-now), and position-independent executables, which Debian's compiler makes
# by default. dpkg-buildflags gives them as Debian's own package builds take them. Its -g and
# -O2 are stripped (the build type chooses those, and the kernels' file keeps the options of its
# own, which come after these), and so are its prefix maps of the current directory, which is
# neither tree: the maps below name both.
find_program(QUORVEL_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env
                "DEB_BUILD_MAINT_OPTIONS=hardening=+all reproducible=-fixfilepath,-fixdebugpath"
                "DEB_${kind}_MAINT_STRIP=-g -O2"
                ${QUORVEL_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    if(kind STREQUAL "LDFLAGS")
        add_link_options(${flags})
    else()
        add_compile_options(${flags})
    endif()
endforeach()

# Two builds of one commit make the same binaries wherever their trees lie: a path that the
# compiler records (__FILE__, debugging information) names the source and the build tree as
# "." and not where they are, so that no build path reaches a binary or its build-id. The build
# tree, often inside the source tree, comes last: the last map that matches is the one taken.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
