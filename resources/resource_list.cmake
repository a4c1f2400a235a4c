# velmora_resource_list(OUT_DIR): reads resources/resources.list for the
# build's embedding (resources/CMakeLists.txt on Linux, the resource script
# of cmake/windows.cmake on Windows). Sets, in the caller's scope and in the
# list's order, RES_TYPES, RES_NAMES and RES_PATHS (the file each resource's
# bytes come from), RES_DENSE (for each, 1 when it serves only screens of 2
# or more times the density: NAME@N, or a file named -Nx) and RES_FILLED:
# a form description (.dfm) is converted into OUT_DIR by form_convert, the
# binary form stream the program reads, with the picture its line names put
# into its empty Picture.Data; its path is that stream's, so the committed
# text stays the source and carries no picture bytes.
# EXCEPT NAME...: those entries are left out, for a program that has no use
# for them.

# The converter runs on the machine that builds: in a cross build it is
# compiled by the build machine's own compiler (VELMORA_HOST_CXX), not the
# target's, by the target form_convert_host, which the target embedding the
# streams must depend on. Sets FORM_CONVERT (the command) and FORM_CONVERT_DEPENDS.
function(velmora_form_converter)
  set(SOURCES ${CMAKE_SOURCE_DIR}/resources/form_convert.cpp ${CMAKE_SOURCE_DIR}/framework/form_text.cpp
              ${CMAKE_SOURCE_DIR}/framework/form_binary.cpp ${CMAKE_SOURCE_DIR}/framework/form_stream_writer.cpp)
  if(NOT CMAKE_CROSSCOMPILING)
    if(NOT TARGET form_convert)
      add_executable(form_convert ${SOURCES})
      target_include_directories(form_convert PRIVATE ${CMAKE_SOURCE_DIR})
      target_compile_features(form_convert PRIVATE cxx_std_20)
    endif()
    set(FORM_CONVERT $<TARGET_FILE:form_convert> PARENT_SCOPE)
    set(FORM_CONVERT_DEPENDS form_convert PARENT_SCOPE)
    return()
  endif()
  find_program(VELMORA_HOST_CXX NAMES c++ g++ clang++ DOC "the build machine's C++ compiler, for form_convert")
  if(NOT VELMORA_HOST_CXX)
    message(FATAL_ERROR "no C++ compiler for the build machine (form_convert); set VELMORA_HOST_CXX")
  endif()
  set(TOOL ${CMAKE_BINARY_DIR}/host/form_convert)
  get_property(DEFINED GLOBAL PROPERTY VELMORA_FORM_CONVERT_RULE)
  if(NOT DEFINED)
    set_property(GLOBAL PROPERTY VELMORA_FORM_CONVERT_RULE 1)
    file(GLOB HEADERS ${CMAKE_SOURCE_DIR}/framework/form_*.h ${CMAKE_SOURCE_DIR}/framework/exception.h)
    add_custom_command(OUTPUT ${TOOL}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
      COMMAND ${VELMORA_HOST_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${SOURCES} -o ${TOOL}
      DEPENDS ${SOURCES} ${HEADERS}
      COMMENT "Building form_convert for the build machine" VERBATIM)
    # One target builds it; the resource targets wait for that one
    # (velmora_resource_list's callers), so two never build it at once.
    add_custom_target(form_convert_host DEPENDS ${TOOL})
  endif()
  set(FORM_CONVERT ${TOOL} PARENT_SCOPE)
  set(FORM_CONVERT_DEPENDS ${TOOL} PARENT_SCOPE)
endfunction()

function(velmora_resource_list OUT_DIR)
  set(LEFT_OUT ${ARGN})
  if(LEFT_OUT)
    list(POP_FRONT LEFT_OUT KEYWORD)
    if(NOT KEYWORD STREQUAL "EXCEPT")
      message(FATAL_ERROR "velmora_resource_list: '${KEYWORD}': EXCEPT and the names to leave out")
    endif()
  endif()
  set(LIST_FILE ${CMAKE_SOURCE_DIR}/resources/resources.list)
  file(STRINGS ${LIST_FILE} ENTRIES REGEX "^[^#]")
  set(TYPES "")
  set(NAMES "")
  set(PATHS "")
  set(DENSES "")
  set(FILLED_FORMS "")
  foreach(E ${ENTRIES})
    string(REGEX REPLACE "[ \t]+" ";" F "${E}")
    list(LENGTH F COLUMNS)
    if(NOT COLUMNS EQUAL 3 AND NOT COLUMNS EQUAL 5)
      message(FATAL_ERROR "resources.list: '${E}': type, name, file and optionally a picture class and file")
    endif()
    list(GET F 0 TYPE)
    list(GET F 1 NAME)
    list(GET F 2 FILE)
    if(NAME IN_LIST LEFT_OUT)
      continue()
    endif()
    set(PATH ${CMAKE_SOURCE_DIR}/${FILE})
    set(DENSE 0)
    if(NAME MATCHES "@[2-9]$" OR FILE MATCHES "-[2-9]x\\.[a-z]+$")
      set(DENSE 1)
    endif()
    if(FILE MATCHES "\\.dfm$")
      # One description can be converted with several pictures (NAME@N).
      get_filename_component(BASE ${FILE} NAME_WE)
      string(REPLACE "@" "-" SUFFIX "${NAME}")
      set(STREAM ${OUT_DIR}/${SUFFIX}-${BASE}.bin)
      set(PICTURE_ARGS "")
      set(PICTURE_DEPENDS "")
      set(COMMENT "Converting ${FILE} into a form stream")
      if(COLUMNS EQUAL 5)
        list(GET F 3 PICTURE_CLASS)
        list(GET F 4 PICTURE)
        set(PICTURE_ARGS ${PICTURE_CLASS} ${CMAKE_SOURCE_DIR}/${PICTURE})
        set(PICTURE_DEPENDS ${CMAKE_SOURCE_DIR}/${PICTURE})
        set(COMMENT "Converting ${FILE} with ${PICTURE} into a form stream")
      endif()
      velmora_form_converter()
      add_custom_command(OUTPUT ${STREAM}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${OUT_DIR}
        COMMAND ${FORM_CONVERT} ${PATH} ${STREAM} ${PICTURE_ARGS}
        DEPENDS ${PATH} ${PICTURE_DEPENDS} ${FORM_CONVERT_DEPENDS}
        COMMENT "${COMMENT}" VERBATIM)
      set(PATH ${STREAM})
      list(APPEND FILLED_FORMS ${STREAM})
    elseif(COLUMNS EQUAL 5)
      message(FATAL_ERROR "resources.list: '${E}': only a form description (.dfm) takes a picture")
    endif()
    list(APPEND TYPES ${TYPE})
    list(APPEND NAMES ${NAME})
    list(APPEND PATHS ${PATH})
    list(APPEND DENSES ${DENSE})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LIST_FILE})
  set(RES_TYPES ${TYPES} PARENT_SCOPE)
  set(RES_NAMES ${NAMES} PARENT_SCOPE)
  set(RES_PATHS ${PATHS} PARENT_SCOPE)
  set(RES_DENSE ${DENSES} PARENT_SCOPE)
  set(RES_FILLED ${FILLED_FORMS} PARENT_SCOPE)
endfunction()
