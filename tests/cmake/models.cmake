# Model loading, materials and textures.
set(MODEL_FIXTURES_DIR ${CMAKE_SOURCE_DIR}/tests/fixtures/models)

add_executable(unit_models_framework ${CMAKE_SOURCE_DIR}/tests/unit/models_framework_test.cpp)
target_compile_definitions(unit_models_framework PRIVATE MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")
target_link_libraries(unit_models_framework PRIVATE gvk GTest::gtest_main)
gtest_discover_tests(unit_models_framework PROPERTIES LABELS unit)

add_executable(gpu_models_textures ${CMAKE_SOURCE_DIR}/tests/gpu/models_textures_test.cpp)
target_compile_definitions(gpu_models_textures PRIVATE MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")
target_link_libraries(gpu_models_textures PRIVATE gpu_test_support)
gtest_discover_tests(gpu_models_textures PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)

add_executable(unit_models_append ${CMAKE_SOURCE_DIR}/tests/unit/models_append_test.cpp)
target_compile_definitions(unit_models_append PRIVATE MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")
target_link_libraries(unit_models_append PRIVATE glimmerhold_app GTest::gtest_main)
gtest_discover_tests(unit_models_append PROPERTIES LABELS unit)

# Runs in the build folder, the run folder, where assets/ is linked.
add_executable(gpu_models_loading ${CMAKE_SOURCE_DIR}/tests/gpu/models_loading_test.cpp)
target_compile_definitions(gpu_models_loading PRIVATE MODEL_FIXTURES_DIR="${MODEL_FIXTURES_DIR}")
target_link_libraries(gpu_models_loading PRIVATE gpu_test_support glimmerhold_app)
add_dependencies(gpu_models_loading run_folder)
gtest_discover_tests(gpu_models_loading WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)
