# Writes a form description with its picture filled in: the one empty
# `Picture.Data = {}` of FORM gets the value the form reader takes, the
# picture class's name as a length-prefixed string, a 32-bit little-endian
# byte count and the picture file, in uppercase hex, 64 digits a line,
# indented two blanks deeper than the property. The committed description
# stays small and the picture lives in one file.
#
# cmake -DFORM=app/Unit1.dfm -DCLASS=TBitmap -DPICTURE=resources/watch.bmp -DOUT=Unit1.dfm -P fill_picture.cmake
foreach(V FORM CLASS PICTURE OUT)
  if(NOT DEFINED ${V})
    message(FATAL_ERROR "fill_picture.cmake: -D${V}=... missing")
  endif()
endforeach()

file(READ "${FORM}" TEXT)
set(EMPTY "Picture.Data = {}")
string(FIND "${TEXT}" "${EMPTY}" AT)
string(FIND "${TEXT}" "${EMPTY}" LAST REVERSE)
if(AT LESS 0)
  message(FATAL_ERROR "${FORM}: no empty '${EMPTY}' to fill (picture bytes committed?)")
endif()
if(NOT AT EQUAL LAST)
  message(FATAL_ERROR "${FORM}: more than one '${EMPTY}'; which picture goes where?")
endif()

string(LENGTH "${CLASS}" NAME_LEN)
if(NAME_LEN EQUAL 0 OR NAME_LEN GREATER 255)
  message(FATAL_ERROR "fill_picture.cmake: bad class name '${CLASS}'")
endif()

# two uppercase hex digits of a byte
function(hex_byte VALUE OUTVAR)
  set(DIGITS "0123456789ABCDEF")
  math(EXPR HI "(${VALUE} >> 4) & 15")
  math(EXPR LO "${VALUE} & 15")
  string(SUBSTRING "${DIGITS}" ${HI} 1 H)
  string(SUBSTRING "${DIGITS}" ${LO} 1 L)
  set(${OUTVAR} "${H}${L}" PARENT_SCOPE)
endfunction()

file(SIZE "${PICTURE}" COUNT)
hex_byte(${NAME_LEN} VALUE)
string(HEX "${CLASS}" NAME_HEX)
string(APPEND VALUE "${NAME_HEX}")
foreach(SHIFT 0 8 16 24)
  math(EXPR B "(${COUNT} >> ${SHIFT}) & 255")
  hex_byte(${B} H)
  string(APPEND VALUE "${H}")
endforeach()
file(READ "${PICTURE}" PICTURE_HEX HEX)
string(APPEND VALUE "${PICTURE_HEX}")
string(TOUPPER "${VALUE}" VALUE)

# the property's own indentation: the blanks before it on its line
string(SUBSTRING "${TEXT}" 0 ${AT} BEFORE)
string(REGEX MATCH "[ \t]*$" INDENT "${BEFORE}")
set(NL "\n")
if(TEXT MATCHES "\r\n")
  set(NL "\r\n")
endif()
string(REPEAT "." 64 LINE)
string(REGEX REPLACE "(${LINE})" "\\1${NL}${INDENT}  " LINES "${VALUE}")
string(REGEX REPLACE "${NL}${INDENT}  $" "" LINES "${LINES}")   # a last line of exactly 64 digits

string(LENGTH "${EMPTY}" EMPTY_LEN)
math(EXPR REST "${AT} + ${EMPTY_LEN}")
string(SUBSTRING "${TEXT}" ${REST} -1 AFTER)
set(FILLED "${BEFORE}Picture.Data = {${NL}${INDENT}  ${LINES}}${AFTER}")

file(WRITE "${OUT}" "${FILLED}")
