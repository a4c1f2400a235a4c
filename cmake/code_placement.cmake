# The tick's functions first in the executable's code: a linker script
# fragment, generated from cmake/tick_functions.txt (one symbol a line, as
# tools/tick-functions writes it), that the default script takes in before
# .text. Functions marked __attribute__((hot)) join them. A name no longer in
# the program matches nothing and costs nothing; a tick function missing from
# the list only lands where it would have anyway.
set(VELMORA_TICK_FUNCTIONS ${CMAKE_SOURCE_DIR}/cmake/tick_functions.txt)
set(VELMORA_TICK_SCRIPT ${CMAKE_BINARY_DIR}/tick_functions.ld)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELMORA_TICK_FUNCTIONS})
file(STRINGS ${VELMORA_TICK_FUNCTIONS} _tick_names REGEX "^[^#]")
set(_tick_script "/* Generated from cmake/tick_functions.txt. */\nSECTIONS\n{\n  .text.tick :\n  {\n")
foreach(_name IN LISTS _tick_names)
  string(APPEND _tick_script "    *(.text.${_name})\n")
endforeach()
string(APPEND _tick_script "    *(.text.hot .text.hot.*)\n  }\n}\nINSERT BEFORE .text;\n")
file(CONFIGURE OUTPUT ${VELMORA_TICK_SCRIPT} CONTENT "${_tick_script}" @ONLY)

# velmora_place_code(TARGET): links TARGET with the tick's functions first and
# every symbol bound at start (-z now: no lazy binding reads the dynamic
# tables again after start-up, and the relocated pointers are read-only sooner).
function(velmora_place_code TARGET)
  target_link_options(${TARGET} PRIVATE "-Wl,-T,${VELMORA_TICK_SCRIPT}" -Wl,-z,now)
  set_property(TARGET ${TARGET} APPEND PROPERTY LINK_DEPENDS ${VELMORA_TICK_SCRIPT} ${VELMORA_TICK_FUNCTIONS})
endfunction()
