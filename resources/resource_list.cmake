# velmora_resource_list(OUT_DIR): reads resources/resources.list for the
# build's embedding (resources/CMakeLists.txt on Linux, the resource script
# of cmake/windows.cmake on Windows). Sets, in the caller's scope and in the
# list's order, RES_TYPES, RES_NAMES and RES_PATHS (the file each resource's
# bytes come from) and RES_FILLED: a form description whose line names a
# picture is completed into OUT_DIR by fill_picture.cmake, and its path is
# that copy's, so the committed description carries no picture bytes.
# EXCEPT NAME...: those entries are left out, for a program that has no use
# for them.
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
    if(COLUMNS EQUAL 5)
      list(GET F 3 PICTURE_CLASS)
      list(GET F 4 PICTURE)
      # One description can be completed with several pictures (NAME@N).
      get_filename_component(BASE ${FILE} NAME)
      string(REPLACE "@" "-" SUFFIX "${NAME}")
      set(FILLED ${OUT_DIR}/${SUFFIX}-${BASE})
      set(FILL ${CMAKE_SOURCE_DIR}/resources/fill_picture.cmake)
      add_custom_command(OUTPUT ${FILLED}
        COMMAND ${CMAKE_COMMAND} -DFORM=${PATH} -DCLASS=${PICTURE_CLASS}
                -DPICTURE=${CMAKE_SOURCE_DIR}/${PICTURE} -DOUT=${FILLED} -P ${FILL}
        DEPENDS ${PATH} ${CMAKE_SOURCE_DIR}/${PICTURE} ${FILL}
        COMMENT "Putting ${PICTURE} into ${FILE}" VERBATIM)
      set(PATH ${FILLED})
      list(APPEND FILLED_FORMS ${FILLED})
    endif()
    list(APPEND TYPES ${TYPE})
    list(APPEND NAMES ${NAME})
    list(APPEND PATHS ${PATH})
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${LIST_FILE})
  set(RES_TYPES ${TYPES} PARENT_SCOPE)
  set(RES_NAMES ${NAMES} PARENT_SCOPE)
  set(RES_PATHS ${PATHS} PARENT_SCOPE)
  set(RES_FILLED ${FILLED_FORMS} PARENT_SCOPE)
endfunction()
