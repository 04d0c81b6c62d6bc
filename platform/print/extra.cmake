# The printer driver, a library of its own beside the layer's (printers.cpp
# loads it when a printer is first asked for): printer DCs write PDF with
# cairo; CUPS lists the printers and takes the jobs.  Its calls into the
# layer are found in the layer already loaded.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VJ_CAIRO REQUIRED IMPORTED_TARGET cairo cairo-ft cairo-pdf)
find_library(VJ_CUPS_LIB cups REQUIRED)
add_library(vjprint SHARED ${CMAKE_CURRENT_SOURCE_DIR}/print/driver/printer.cpp)
set_target_properties(vjprint PROPERTIES CXX_VISIBILITY_PRESET hidden)
target_compile_options(vjprint PRIVATE ${VJ_SYSTEM_FLAGS})
target_include_directories(vjprint PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include ${CMAKE_CURRENT_SOURCE_DIR}
                                           ${CMAKE_CURRENT_BINARY_DIR} ${X11_INCLUDE_DIR})
target_link_libraries(vjprint PRIVATE PkgConfig::VJ_CAIRO ${VJ_CUPS_LIB} Fontconfig::Fontconfig Freetype::Freetype)
add_dependencies(vjplatform vjprint)
