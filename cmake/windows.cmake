# The Windows program, cross-built with mingw-w64 (cmake/mingw-w64.cmake):
# the same layers as the Linux build, over platform/windows and platform/win32
# instead of platform/posix and platform/x11, with the resources bound by windres and
# found by the system's resource lookup. Included by CMakeLists.txt when the
# target is Windows; nothing else of the Linux build applies.
enable_language(RC)
set(VELMORA_VERSION ${PROJECT_VERSION})

# Static, so the program needs nothing but the system's DLLs; lean: no unused
# sections. UNICODE: every system call takes wide characters.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
add_compile_options($<$<COMPILE_LANGUAGE:CXX,C>:-ffunction-sections> $<$<COMPILE_LANGUAGE:CXX,C>:-fdata-sections>)
add_link_options(-static -Wl,--gc-sections)
# Built for size: the executable carries its whole C++ runtime, and its code
# runs for microseconds twice a second (-Os took 150 KB off -O2's; the
# per-pixel loops of start-up keep their four-pixel steps). GCC 12's -O3 also
# warns falsely about string copies (-Wrestrict).
set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG")

# libjpeg: Debian has no mingw build of it, so its source package is
# cross-built once and cached outside the tree.
# Asked at every configuration (at once when built before): a build folder
# made with an older build of it takes the one the script now makes.
execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/build-win32-jpeg
                OUTPUT_VARIABLE VELMORA_WIN32_JPEG_NOW OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE JPEG_RC)
if(NOT JPEG_RC EQUAL 0)
  message(FATAL_ERROR "libjpeg for Windows could not be built (tools/build-win32-jpeg)")
endif()
set(VELMORA_WIN32_JPEG ${VELMORA_WIN32_JPEG_NOW} CACHE PATH "cross-built libjpeg (include/, lib/)" FORCE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/build-win32-jpeg)
add_library(JPEG::JPEG STATIC IMPORTED)
set_target_properties(JPEG::JPEG PROPERTIES IMPORTED_LOCATION ${VELMORA_WIN32_JPEG}/lib/libjpeg.a
                      INTERFACE_INCLUDE_DIRECTORIES ${VELMORA_WIN32_JPEG}/include)

# ---- the resources, bound by a generated script ----
set(VELMORA_VERSION_COMMAS "${VELMORA_VERSION}")
string(REPLACE "." "," VELMORA_VERSION_COMMAS "${VELMORA_VERSION},0")
string(REPLACE "," "." VELMORA_VERSION_QUAD "${VELMORA_VERSION_COMMAS}")
set(WIN_RES ${CMAKE_BINARY_DIR}/win32-resources)
configure_file(${CMAKE_SOURCE_DIR}/platform/win32/resources/velmora.manifest ${WIN_RES}/velmora.manifest @ONLY)
set(VELMORA_MANIFEST ${WIN_RES}/velmora.manifest)
configure_file(${CMAKE_SOURCE_DIR}/platform/win32/resources/version.rc.in ${WIN_RES}/version.rc @ONLY)
# The script names the manifest by path, which windres reads but the build does not see.
set_property(SOURCE ${WIN_RES}/version.rc APPEND PROPERTY OBJECT_DEPENDS ${VELMORA_MANIFEST})
# One line a resource of resources/resources.list: the system's numbered
# types where it has them, the sound and icons in Russian as the program
# carries them, the window descriptions language-neutral. Names drawn for
# denser screens (NAME@N) are quoted, as the script's names must be.
include(${CMAKE_SOURCE_DIR}/resources/resource_list.cmake)
macro(velmora_win32_resources TARGET SCRIPT FORMS_DIR)
  velmora_resource_list(${FORMS_DIR} ${ARGN})
  set(RC "// Generated from resources/resources.list.\n")
  foreach(TYPE NAME PATH IN ZIP_LISTS RES_TYPES RES_NAMES RES_PATHS)
    set(TYPE_ID ${TYPE})
    if(TYPE STREQUAL "RCDATA")
      set(TYPE_ID 10)
    elseif(TYPE STREQUAL "ICON")
      set(TYPE_ID 3)
    elseif(TYPE STREQUAL "GROUP_ICON")
      set(TYPE_ID 14)
    endif()
    if(TYPE STREQUAL "RCDATA")
      set(LANG "0, 0")
    else()
      set(LANG "0x19, 0x01")
    endif()
    set(ID ${NAME})
    if(NAME MATCHES "@")
      set(ID "\"${NAME}\"")
    endif()
    string(APPEND RC "LANGUAGE ${LANG}\n${ID} ${TYPE_ID} \"${PATH}\"\n")
  endforeach()
  file(WRITE ${WIN_RES}/${SCRIPT}.in "${RC}")
  configure_file(${WIN_RES}/${SCRIPT}.in ${WIN_RES}/${SCRIPT} COPYONLY)
  set_property(SOURCE ${WIN_RES}/${SCRIPT} APPEND PROPERTY OBJECT_DEPENDS ${RES_PATHS})
  # An object library: every program that links it carries the resources in its own image.
  add_library(${TARGET} OBJECT ${WIN_RES}/${SCRIPT} ${WIN_RES}/version.rc ${RES_FILLED})
  add_dependencies(${TARGET} form_convert_host)  # the converter, built once for both
endmacro()
# The in-process tests draw on the headless backend at every density, so
# they carry every picture. The program draws itself at its monitor's density
# (its manifest declares it aware of each monitor's), so it carries the
# pictures drawn for 2 and 3 times 96 dpi too, and the window's icons for
# them (MAINICON@2, @3: its own 32-pixel icon is MAINICON's); not the Linux
# window's 32-pixel icon of 32 bits, nor the readout's glyphs for denser
# screens: the system's font draws the readout at any height. RES_* stay the
# program's, for the test of what it carries.
velmora_win32_resources(resources_all resources_all.rc ${WIN_RES}/all)
velmora_win32_resources(resources resources.rc ${WIN_RES}
                        EXCEPT MAINICON@1 4 READOUT_GLYPHS@2 READOUT_GLYPHS@3)

# ---- the layers ----
file(GLOB CORE_SRC CONFIGURE_DEPENDS core/*.cpp)
add_library(core STATIC ${CORE_SRC})
target_include_directories(core PUBLIC ${CMAKE_SOURCE_DIR})

# The system services that are not windowing (settings file, resources,
# clock and locale, sound): shared by the product and the headless tests.
file(GLOB WINDOWS_SRC CONFIGURE_DEPENDS platform/windows/*.cpp)
add_library(platform_windows STATIC ${WINDOWS_SRC})
target_link_libraries(platform_windows PUBLIC core winmm shell32 ole32)  # shell32, ole32: the known folders

include(${CMAKE_SOURCE_DIR}/cmake/portable_layers.cmake)

file(GLOB HEADLESS_SRC CONFIGURE_DEPENDS platform/headless/*.cpp)
add_library(platform_headless STATIC ${HEADLESS_SRC})
target_link_libraries(platform_headless PUBLIC core platform_windows)
target_compile_definitions(platform_headless PRIVATE _POSIX_THREAD_SAFE_FUNCTIONS)  # gmtime_r

file(GLOB WIN32_SRC CONFIGURE_DEPENDS platform/win32/*.cpp)
add_library(platform_win32 STATIC ${WIN32_SRC})
target_link_libraries(platform_win32 PUBLIC core platform_windows gdi32 user32)

add_executable(velmora WIN32 app/main.cpp app/terminate.cpp)
set_target_properties(velmora PROPERTIES OUTPUT_NAME Velmora)
target_link_libraries(velmora PRIVATE app_lib platform_win32 resources)
target_link_options(velmora PRIVATE -s -Wl,-Map=${CMAKE_BINARY_DIR}/Velmora.map)  # the map: what the size is made of
# No link time in its header: the same sources make the same bytes (packaging/windows).
target_link_options(velmora PRIVATE -Wl,--no-insert-timestamp)

# Measurements under Wine (bench/win32_compare.sh), not part of the tests.
add_executable(win32_tick_probe EXCLUDE_FROM_ALL bench/win32_tick_probe.cpp)
target_link_libraries(win32_tick_probe PRIVATE platform_win32)

# The installer and the portable zip (their tests are in tests/win32).
include(${CMAKE_SOURCE_DIR}/packaging/windows/dist.cmake)

enable_testing()
add_subdirectory(tests/win32)
