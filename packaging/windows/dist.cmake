# The Windows program's downloads, built with it when makensis and zip are
# there (make windows-dist installs them): build-dist makes the installer and
# the portable zip in dist/. Included by cmake/windows.cmake.
find_program(MAKENSIS makensis)
find_program(ZIP zip)
set(VELMORA_DIST ${CMAKE_BINARY_DIR}/dist)
set(VELMORA_SETUP ${VELMORA_DIST}/Velmora-${PROJECT_VERSION}-setup.exe)
set(VELMORA_PORTABLE ${VELMORA_DIST}/Velmora-${PROJECT_VERSION}-portable.zip)
set(DIST_DIR ${CMAKE_SOURCE_DIR}/packaging/windows)
# The files are stamped with the last commit's time: a new commit makes them again.
execute_process(COMMAND git -C ${CMAKE_SOURCE_DIR} rev-parse --path-format=absolute --git-path logs/HEAD
                OUTPUT_VARIABLE DIST_COMMITS OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT EXISTS "${DIST_COMMITS}")
  set(DIST_COMMITS "")
endif()
if(MAKENSIS AND ZIP)
  add_custom_command(OUTPUT ${VELMORA_SETUP} ${VELMORA_PORTABLE}
    COMMAND ${DIST_DIR}/build-dist $<TARGET_FILE:velmora> ${PROJECT_VERSION} ${VELMORA_DIST}
    DEPENDS velmora ${DIST_DIR}/build-dist ${DIST_DIR}/velmora.nsi ${DIST_DIR}/README.txt
            ${DIST_DIR}/Velmora.installed ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/resources/mainicon.ico
            ${DIST_COMMITS}
    VERBATIM)
  add_custom_target(dist ALL DEPENDS ${VELMORA_SETUP} ${VELMORA_PORTABLE})
else()
  add_custom_target(dist COMMAND ${CMAKE_COMMAND} -E echo "the downloads need makensis and zip (make windows-dist installs them)"
                    COMMAND ${CMAKE_COMMAND} -E false)
endif()
