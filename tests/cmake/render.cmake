# Deferred renderer: render targets, render passes, pipelines against the real SPIR-V, whole frames
# of the real scene rendered offscreen and read back.
add_executable(unit_render ${CMAKE_SOURCE_DIR}/tests/unit/render_logic_test.cpp)
target_link_libraries(unit_render PRIVATE glimmerhold_app GTest::gtest_main)
gtest_discover_tests(unit_render PROPERTIES LABELS unit)

# Runs in the build folder, the run folder, where assets/ and shaders/ are.
add_executable(gpu_render ${CMAKE_SOURCE_DIR}/tests/gpu/render_scene.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/render_pass_tables_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/render_targets_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/render_frame_test.cpp)
target_link_libraries(gpu_render PRIVATE glimmerhold_app gpu_test_support)
add_dependencies(gpu_render run_folder shaders)
gtest_discover_tests(gpu_render WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)
