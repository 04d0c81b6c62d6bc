# cmake -DROOT=<source root> -DOUT=<file> -P markers.cmake
# Writes the version markers of every module of the editor (the macro
# engine, a library of its own, is left out), one C string
# per line, for the about box's table.  The file is rewritten only when a
# marker changed, so that an edit elsewhere rebuilds nothing.
set(folders common textstore editing display shell search macrohost)
set(sources)
foreach(f IN LISTS folders)
  file(GLOB_RECURSE s ${ROOT}/${f}/*.cpp)
  list(APPEND sources ${s})
endforeach()
list(SORT sources)
set(text "// Generated from the modules' version markers.\n")
foreach(src IN LISTS sources)
  file(STRINGS ${src} lines REGEX "static const char Version\\[\\] = \"@\\(#\\)[^\"]* version=[0-9]+\";")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*(\"@\\(#\\)[^\"]*\").*" "\\1" marker "${line}")
    string(APPEND text "${marker},\n")
  endforeach()
endforeach()
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
