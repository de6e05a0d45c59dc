# Model loading, materials and textures.
set(MODEL_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures/models)

gtest_program(unit_models_framework LABEL unit SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/models_framework_test.cpp
  LIBRARIES gvk DEFINITIONS MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")

gtest_program(gpu_models_textures LABEL gpu SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/models_textures_test.cpp
  DEFINITIONS MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")

gtest_program(unit_models_append LABEL unit SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/models_append_test.cpp
  LIBRARIES glimmerhold_app DEFINITIONS MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")

# Runs in the build folder, the run folder, where assets/ are.
gtest_program(gpu_models_loading LABEL gpu RUN_FOLDER SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/models_loading_test.cpp
  LIBRARIES glimmerhold_app DEFINITIONS MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")
