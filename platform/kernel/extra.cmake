# The CP932 tables are generated at build time from the C library's iconv
# converter by a small host program, so the layer needs no locale at run time.
add_executable(cp932gen ${CMAKE_CURRENT_SOURCE_DIR}/kernel/gen/cp932gen.cpp)
set(cp932_table ${CMAKE_CURRENT_BINARY_DIR}/kernel/cp932table.inc)
add_custom_command(
  OUTPUT ${cp932_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/kernel
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:cp932gen> ${cp932_table}
  DEPENDS cp932gen
  COMMENT "Generating the CP932 tables")
target_sources(vjplatform PRIVATE ${cp932_table})
set_source_files_properties(${cp932_table} PROPERTIES HEADER_FILE_ONLY TRUE)

# Calls of functions that a program declares by signature at run time
# (the macro engine's declared library functions) go through libffi.
find_library(VJ_FFI_LIB ffi REQUIRED)
target_link_libraries(vjplatform PRIVATE ${VJ_FFI_LIB})

# Sounds go to the default ALSA device; sound.cpp loads libasound when the
# first sound plays (its headers are needed here, not the library).
find_path(VJ_ASOUND_INCLUDE alsa/asoundlib.h REQUIRED)
