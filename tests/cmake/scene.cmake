# Scene logic: lights and GPU records, animation, time lines, light volume, light show, scene lights.
set(scene_unit_sources
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_light_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_animation_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_time_lines_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_sphere_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_light_show_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_lights_test.cpp)
add_executable(unit_scene ${scene_unit_sources})
target_link_libraries(unit_scene PRIVATE glimmerhold_app GTest::gtest_main)
gtest_discover_tests(unit_scene PROPERTIES LABELS unit)

# Draw operations on the offscreen device, with tiny test shaders that write the pushed values out
# (compiled by the shaders folder's compile_glsl).
set(scene_test_shader_dir ${CMAKE_BINARY_DIR}/tests/scene_shaders)
set(scene_test_spv)
foreach(name scene_mesh.vert scene_volume.vert scene_bulb.vert scene_flat.frag)
  compile_glsl(${CMAKE_SOURCE_DIR}/tests/gpu/scene_shaders/${name} ${scene_test_shader_dir}/${name}.spv scene_test_spv)
endforeach()
add_custom_target(scene_test_shaders DEPENDS ${scene_test_spv})

add_executable(gpu_scene ${CMAKE_SOURCE_DIR}/tests/gpu/scene_draw_test.cpp ${CMAKE_SOURCE_DIR}/tests/gpu/scene_lights_gpu_test.cpp)
target_link_libraries(gpu_scene PRIVATE glimmerhold_app gpu_test_support)
target_compile_definitions(gpu_scene PRIVATE SCENE_TEST_SHADER_DIR="${scene_test_shader_dir}")
add_dependencies(gpu_scene scene_test_shaders)
gtest_discover_tests(gpu_scene PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)

# The real scene's draws and light-show updates counted for heap allocations, in a program with a
# replaced global operator new of its own; runs in the build folder, where assets/ and shaders/ are.
add_executable(gpu_draw_allocations ${CMAKE_SOURCE_DIR}/tests/gpu/render_scene.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/draw_allocation_test.cpp)
target_link_libraries(gpu_draw_allocations PRIVATE glimmerhold_app gpu_test_support)
add_dependencies(gpu_draw_allocations run_folder shaders)
gtest_discover_tests(gpu_draw_allocations WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)
