# Deferred renderer: render targets, render passes, pipelines against the real SPIR-V, whole frames
# of the real scene rendered offscreen and read back.
gtest_program(unit_render LABEL unit SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/render_logic_test.cpp LIBRARIES glimmerhold_app)

gtest_program(gpu_render LABEL gpu RUN_FOLDER LIBRARIES glimmerhold_app
  SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/render_scene.cpp
          ${CMAKE_SOURCE_DIR}/tests/gpu/render_pass_tables_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/gpu/render_targets_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/gpu/render_frame_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/gpu/render_shadow_layers_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/gpu/render_spotlights_test.cpp)

# Shader loading: the compiled shaders and damaged files, in a program with a capped address space.
gtest_program(gpu_shader LABEL gpu RUN_FOLDER SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/shader_validation_test.cpp LIBRARIES avk)

# Frozen frames of the real scene against the reference images in tests/reference/.
gtest_program(gpu_reference LABEL gpu RUN_FOLDER LIBRARIES glimmerhold_app
  SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/render_scene.cpp ${CMAKE_SOURCE_DIR}/tests/gpu/render_reference_test.cpp
  DEFINITIONS REFERENCE_DIR="${CMAKE_SOURCE_DIR}/tests/reference")

# The check of a module against its place in a pipeline, on a small vertex and fragment pair.
set(shader_fit_dir ${CMAKE_BINARY_DIR}/tests/shader_fit)
set(shader_fit_spv)
foreach(name pair.vert pair.frag)
  compile_glsl(${CMAKE_SOURCE_DIR}/tests/unit/shader_fit/${name} ${shader_fit_dir}/${name}.spv shader_fit_spv)
endforeach()
add_custom_target(shader_fit_modules DEPENDS ${shader_fit_spv})
gtest_program(unit_shader_fit LABEL unit SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/shader_fit_test.cpp LIBRARIES avk
  DEPENDS shader_fit_modules DEFINITIONS SHADER_FIT_DIR="${shader_fit_dir}")
