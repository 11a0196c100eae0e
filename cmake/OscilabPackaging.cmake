# Debian packages with CPack (`cpack -G DEB` in a build folder), one per
# install component:
#   oscilab          the programs, the catalogue records, the manual, the menu
#                    entry, icons, MIME type and manual pages ("oscilab" is
#                    also the component of every install() naming none)
#   oscilab-mpi      the MPI programs (component "mpi"), with Open MPI
#   python3-oscilab  the Python module (component "python")
# A component with nothing installed makes no package. Each package carries
# share/doc/<package>/copyright and changelog.Debian.gz. The libraries the
# programs link give the dependencies (dpkg-shlibdeps).
set(OSCILAB_PACKAGE_MAINTAINER "OSCILAB maintainers <maintainers@oscilab.example>"
    CACHE STRING "Maintainer of the Debian packages: \"Name <address>\"")
set(OSCILAB_PACKAGE_COPYRIGHT "The OSCILAB authors" CACHE STRING "Copyright holder")
# The changelog's date: SOURCE_DATE_EPOCH when set, so a rebuild is the same.
string(TIMESTAMP OSCILAB_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# Package name, section, summary and extended description of each component.
set(deb_name_oscilab oscilab)
set(deb_name_mpi oscilab-mpi)
set(deb_name_python python3-oscilab)
set(deb_section_oscilab science)
set(deb_section_mpi science)
set(deb_section_python python)
set(deb_text_oscilab
  "degrading hysteretic oscillator under earthquake ground motion"
  "OSCILAB computes the response of a single-degree-of-freedom structure, a mass"
  "on a damped, degrading and pinching hysteretic spring, to recorded ground"
  "acceleration: time histories with energies, elastic, fixed-strength and"
  "constant-ductility response spectra of records and suites, charts and an"
  "animation of the swaying structure."
  "."
  "This package holds the desktop program, the command-line programs"
  "oscilab-batch, oscilab-spectra and oscilab-plot, the catalogue records and"
  "the manual.")
set(deb_text_mpi
  "degrading hysteretic oscillator - response spectra over MPI"
  "OSCILAB computes the response of a degrading, pinching hysteretic oscillator"
  "to earthquake ground motion and response spectra of records and suites."
  "."
  "This package holds oscilab-spectra-mpi, which spreads a spectra study over"
  "the ranks of an MPI job (Open MPI), for clusters.")
set(deb_text_python
  "degrading hysteretic oscillator - Python module"
  "OSCILAB computes the response of a degrading, pinching hysteretic oscillator"
  "to earthquake ground motion and response spectra of records and suites."
  "."
  "This package holds the Python 3 module.")

# OSCILAB_DEB_REVISION and OSCILAB_DEB_VERSION: cmake/OscilabVersion.cmake.
# Gzipped with -n (no time stamp), as Debian's tools check.
function(oscilab_gzip_file source target)
  execute_process(COMMAND gzip -9nc "${source}" OUTPUT_FILE "${target}" RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "gzip ${source}: failed")
  endif()
endfunction()
set(deb_dir ${PROJECT_BINARY_DIR}/debian)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in ${deb_dir}/copyright @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${deb_dir}/changelog @ONLY)
oscilab_gzip_file(${deb_dir}/changelog ${deb_dir}/changelog.Debian.gz)

get_cmake_property(oscilab_components COMPONENTS)
set(CPACK_COMPONENTS_ALL)
foreach(c IN ITEMS oscilab mpi python)
  if(NOT c IN_LIST oscilab_components)
    continue()
  endif()
  list(APPEND CPACK_COMPONENTS_ALL ${c})
  string(TOUPPER ${c} C)
  install(FILES ${deb_dir}/copyright ${deb_dir}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${deb_name_${c}} COMPONENT ${c})
  set(CPACK_DEBIAN_${C}_PACKAGE_NAME ${deb_name_${c}})
  set(CPACK_DEBIAN_${C}_PACKAGE_SECTION ${deb_section_${c}})
  string(JOIN "\n" CPACK_DEBIAN_${C}_DESCRIPTION ${deb_text_${c}})
endforeach()
foreach(c IN LISTS oscilab_components)
  if(NOT c IN_LIST CPACK_COMPONENTS_ALL)
    message(WARNING "install component \"${c}\" belongs to no Debian package "
                    "(cmake/OscilabPackaging.cmake knows oscilab, mpi and python)")
  endif()
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME oscilab)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${OSCILAB_DEB_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # <package>_<version>-<revision>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${OSCILAB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's fonts (ui/fonts.h): DejaVu Sans, and DejaVu Sans Condensed when
# installed. The MPI program reads the records of the main package and needs
# mpirun.
set(CPACK_DEBIAN_OSCILAB_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_OSCILAB_PACKAGE_RECOMMENDS "fonts-dejavu-extra")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_MPI_DEPENDS oscilab)
set(CPACK_DEBIAN_MPI_PACKAGE_DEPENDS "openmpi-bin")
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3, python3-numpy")
# Control files with the permissions Debian asks for.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
