# The program's version: the release number of project(VERSION) and, when the
# sources are a git checkout, the commit they were built from, as
# "1.1+git9443c75". Outside a checkout, or without git, the release number
# alone; the build never needs git.
#
# Sets OSCILAB_RELEASE, OSCILAB_VERSION_TEXT and OSCILAB_DEB_VERSION. CMake
# configures again when the checkout's HEAD moves, so the commit in the
# programs stays the one built.
set(OSCILAB_RELEASE "${PROJECT_VERSION}")
# The Debian packages' version: the release and the packaging's revision.
set(OSCILAB_DEB_REVISION 1)
set(OSCILAB_DEB_VERSION "${PROJECT_VERSION}-${OSCILAB_DEB_REVISION}")
set(OSCILAB_VERSION_TEXT "${PROJECT_VERSION}")

find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
    RESULT_VARIABLE _osc_rc OUTPUT_VARIABLE _osc_top ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  # Only the project's own checkout counts, not a repository that happens to
  # hold an unpacked source archive somewhere below it.
  if(_osc_rc EQUAL 0)
    file(REAL_PATH "${_osc_top}" _osc_top)
    file(REAL_PATH "${PROJECT_SOURCE_DIR}" _osc_src)
  endif()
  if(_osc_rc EQUAL 0 AND _osc_top STREQUAL _osc_src)
    execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --short HEAD
      WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
      RESULT_VARIABLE _osc_rc OUTPUT_VARIABLE _osc_commit ERROR_QUIET
      OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_osc_rc EQUAL 0 AND _osc_commit MATCHES "^[0-9a-f]+$")
      set(OSCILAB_VERSION_TEXT "${PROJECT_VERSION}+git${_osc_commit}")
      # HEAD, and the branch file it points to (or packed-refs), as inputs of
      # the configuration.
      execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --symbolic-full-name HEAD
        WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
        OUTPUT_VARIABLE _osc_branch ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      set(_osc_watch HEAD packed-refs)
      if(_osc_branch MATCHES "^refs/")
        list(APPEND _osc_watch "${_osc_branch}")
      endif()
      foreach(_osc_name IN LISTS _osc_watch)
        execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --path-format=absolute
                                --git-path "${_osc_name}"
          WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
          OUTPUT_VARIABLE _osc_file ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        # A branch kept only in packed-refs gets its own file at the next
        # commit: its folder changes then.
        if(_osc_file AND NOT EXISTS "${_osc_file}" AND _osc_name MATCHES "^refs/")
          get_filename_component(_osc_file "${_osc_file}" DIRECTORY)
        endif()
        if(_osc_file AND EXISTS "${_osc_file}")
          set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY
            CMAKE_CONFIGURE_DEPENDS "${_osc_file}")
        endif()
      endforeach()
    endif()
  endif()
endif()
message(STATUS "OSCILAB version: ${OSCILAB_VERSION_TEXT}")
