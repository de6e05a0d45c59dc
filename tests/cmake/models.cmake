# Model loading, materials and textures.
set(MODEL_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures/models)

add_executable(unit_models_framework ${CMAKE_SOURCE_DIR}/tests/unit/models_framework_test.cpp)
target_compile_definitions(unit_models_framework PRIVATE MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")
target_link_libraries(unit_models_framework PRIVATE gvk GTest::gtest_main)
gtest_discover_tests(unit_models_framework PROPERTIES LABELS unit)
