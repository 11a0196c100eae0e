# oscilab_program(<target> "<what it does>" [COMPONENT <component>])
#
# Installs a program into bin/ with its manual page, made at build time by
# help2man from the program's --help and --version and installed gzipped into
# share/man/man1. The component names the Debian package (cmake/
# OscilabPackaging.cmake): "oscilab" (the default) for the programs, "mpi" for
# those that need MPI. The tests run --version of every program listed here
# (tests/package).
#
# help2man wants --help to start with "Usage:" and the options indented under
# a heading, and --version to print "NAME (OSCILAB) VERSION" (app/cli_common.h).
find_program(OSCILAB_HELP2MAN help2man)
find_program(OSCILAB_GZIP gzip)
if(NOT OSCILAB_HELP2MAN OR NOT OSCILAB_GZIP)
  message(WARNING "help2man or gzip not found: no manual pages (scripts/deps.sh installs help2man)")
endif()

function(oscilab_program target what)
  cmake_parse_arguments(P "" "COMPONENT" "" ${ARGN})
  if(NOT P_COMPONENT)
    set(P_COMPONENT oscilab)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${P_COMPONENT})
  set_property(GLOBAL APPEND PROPERTY OSCILAB_PROGRAMS ${target})
  if(NOT OSCILAB_HELP2MAN OR NOT OSCILAB_GZIP)
    return()
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${target}.1)
  # No display and no locale of the machine in the page; gzip -n leaves the
  # time out of the archive, so the page is the same on every build.
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY LC_ALL=C
            ${OSCILAB_HELP2MAN} --no-info --section=1 --name=${what}
            --output=${page} $<TARGET_FILE:${target}>
    COMMAND ${OSCILAB_GZIP} -9nf ${page}
    DEPENDS ${target}
    COMMENT "Manual page of ${target}"
    VERBATIM)
  add_custom_target(${target}-man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${P_COMPONENT})
endfunction()
