# Helpers shared by every folder's CMakeLists.txt.

# Code of the system (and its tests) is compiled with Shift-JIS literals.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VJ_SYSTEM_FLAGS -fexec-charset=CP932)
else()
  set(VJ_SYSTEM_FLAGS)
endif()

# vj_module(<target> [DIRS <subdir>...] [EXCLUDE <file>...])
# A static library of the *.cpp files of the current folder (and the given
# sub-folders).  A folder that holds no code yet still yields a library, so
# that the link lines of the program and the tests never change shape.
function(vj_module name)
  cmake_parse_arguments(M "" "" "DIRS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(d IN LISTS M_DIRS)
    file(GLOB more CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp)
    list(APPEND srcs ${more})
  endforeach()
  foreach(x IN LISTS M_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  if(NOT srcs)
    set(placeholder ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    # Written only when missing or different, so that configuring again
    # rebuilds nothing.
    file(CONFIGURE OUTPUT ${placeholder} CONTENT "// ${name} holds no code yet.\n")
    set(srcs ${placeholder})
  endif()
  add_library(${name} STATIC ${srcs})
  target_compile_options(${name} PRIVATE ${VJ_SYSTEM_FLAGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC vjplatform)
endfunction()

# vj_test(<target> [SOURCES <file>...] LIBS <lib>...)
# One GoogleTest program of the given sources, or of every *_test.cpp below
# the current folder.
find_package(GTest REQUIRED)
include(GoogleTest)
#
# Each test runs as a process of its own; besides, the whole program runs
# with its tests in a random order (a new seed each run, printed by the
# program), in SHARDS parts side by side, so that no test depends on what an
# earlier one left.  The tests of the real program on X (Xvfb*) start a
# program and a display of their own each, so they run alone only; so does
# every test in the sanitizer build.
function(vj_test name)
  cmake_parse_arguments(T "" "LOCK;SHARDS" "SOURCES;LIBS" ${ARGN})
  if(T_SOURCES)
    set(srcs ${T_SOURCES})
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${VJ_SYSTEM_FLAGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VJ_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    VJ_BIN_DIR="${VJ_BIN_DIR}")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main GTest::gmock)
  if(T_LOCK)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 RESOURCE_LOCK ${T_LOCK})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
  if(NOT VJ_SANITIZE)
    if(NOT T_SHARDS)
      set(T_SHARDS 1)
    endif()
    math(EXPR last "${T_SHARDS} - 1")
    foreach(k RANGE ${last})
      add_test(NAME ${name}.shuffled.${k} COMMAND ${name} --gtest_shuffle --gtest_random_seed=0 --gtest_filter=-Xvfb*)
      set_tests_properties(${name}.shuffled.${k} PROPERTIES TIMEOUT 600
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${T_SHARDS};GTEST_SHARD_INDEX=${k}")
      if(T_LOCK)
        set_tests_properties(${name}.shuffled.${k} PROPERTIES RESOURCE_LOCK ${T_LOCK})
      endif()
    endforeach()
  endif()
endfunction()
