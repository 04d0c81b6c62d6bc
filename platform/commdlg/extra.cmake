# The 3-D control library that does nothing (CTL3DV2.DLL), in the program
# directory beside the platform.
add_library(ctl3dv2 SHARED ${CMAKE_CURRENT_SOURCE_DIR}/user/ctl3d.cpp)
target_include_directories(ctl3dv2 PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/include)
set_target_properties(ctl3dv2 PROPERTIES CXX_VISIBILITY_PRESET hidden)
add_dependencies(vjplatform ctl3dv2)
