# Scene logic: lights and GPU records, animation, time lines, light volume, light show, scene lights.
set(scene_unit_sources
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_light_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_animation_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_time_lines_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_sphere_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_light_show_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_lights_test.cpp)
gtest_program(unit_scene LABEL unit SOURCES ${scene_unit_sources} LIBRARIES glimmerhold_app)

# Draw operations on the offscreen device, with tiny test shaders that write the pushed values out
# (compiled by the shaders folder's compile_glsl).
set(scene_test_shader_dir ${CMAKE_BINARY_DIR}/tests/scene_shaders)
set(scene_test_spv)
foreach(name scene_mesh.vert scene_volume.vert scene_bulb.vert scene_flat.frag)
  compile_glsl(${CMAKE_SOURCE_DIR}/tests/gpu/scene_shaders/${name} ${scene_test_shader_dir}/${name}.spv scene_test_spv)
endforeach()
add_custom_target(scene_test_shaders DEPENDS ${scene_test_spv})

gtest_program(gpu_scene LABEL gpu LIBRARIES glimmerhold_app DEPENDS scene_test_shaders
  SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/scene_draw_test.cpp ${CMAKE_SOURCE_DIR}/tests/gpu/scene_lights_gpu_test.cpp
  DEFINITIONS SCENE_TEST_SHADER_DIR="${scene_test_shader_dir}")

# The real scene's draws and light-show updates counted for heap allocations, in a program with a
# replaced global operator new of its own; runs in the build folder, where assets/ and shaders/ are.
gtest_program(gpu_draw_allocations LABEL gpu RUN_FOLDER LIBRARIES glimmerhold_app
  SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/render_scene.cpp ${CMAKE_SOURCE_DIR}/tests/gpu/draw_allocation_test.cpp)
