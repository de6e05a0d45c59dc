# Deferred renderer: render targets, render passes, pipelines against the real SPIR-V, whole frames
# of the real scene rendered offscreen and read back.
add_executable(unit_render ${CMAKE_SOURCE_DIR}/tests/unit/render_logic_test.cpp)
target_link_libraries(unit_render PRIVATE glimmerhold_app GTest::gtest_main)
gtest_discover_tests(unit_render PROPERTIES LABELS unit)

# Runs in the build folder, the run folder, where assets/ and shaders/ are.
add_executable(gpu_render ${CMAKE_SOURCE_DIR}/tests/gpu/render_scene.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/render_pass_tables_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/render_targets_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/render_frame_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/render_shadow_layers_test.cpp)
target_link_libraries(gpu_render PRIVATE glimmerhold_app gpu_test_support)
add_dependencies(gpu_render run_folder shaders)
gtest_discover_tests(gpu_render WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)

# Shader loading: the compiled shaders and damaged files, in a program with a capped address space.
add_executable(gpu_shader ${CMAKE_SOURCE_DIR}/tests/gpu/shader_validation_test.cpp)
target_link_libraries(gpu_shader PRIVATE avk gpu_test_support)
add_dependencies(gpu_shader shaders)
gtest_discover_tests(gpu_shader WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)
# Frozen frames of the real scene against the reference images in tests/reference/.
add_executable(gpu_reference ${CMAKE_SOURCE_DIR}/tests/gpu/render_scene.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/render_reference_test.cpp)
target_link_libraries(gpu_reference PRIVATE glimmerhold_app gpu_test_support)
target_compile_definitions(gpu_reference PRIVATE REFERENCE_DIR="${CMAKE_SOURCE_DIR}/tests/reference")
add_dependencies(gpu_reference run_folder shaders)
gtest_discover_tests(gpu_reference WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)
