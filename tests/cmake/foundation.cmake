add_executable(unit_transform ${CMAKE_SOURCE_DIR}/tests/unit/transform_test.cpp)
target_link_libraries(unit_transform PRIVATE gvk GTest::gtest_main)
gtest_discover_tests(unit_transform PROPERTIES LABELS unit)

# The offscreen device with the validation layer, shared by every gpu test program.
add_library(gpu_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/gpu/gpu_test_support.cpp)
target_include_directories(gpu_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/gpu)
target_link_libraries(gpu_test_support PUBLIC gvk GTest::gtest)

add_executable(gpu_foundation ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_buffers_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_descriptors_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_frames_test.cpp)
target_link_libraries(gpu_foundation PRIVATE gpu_test_support)
gtest_discover_tests(gpu_foundation PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)

add_executable(unit_settings ${CMAKE_SOURCE_DIR}/tests/unit/settings_test.cpp ${CMAKE_SOURCE_DIR}/src/main/settings.cpp)
target_include_directories(unit_settings PRIVATE ${CMAKE_SOURCE_DIR}/src/main)
target_link_libraries(unit_settings PRIVATE simpleini GTest::gtest_main)
gtest_discover_tests(unit_settings PROPERTIES LABELS unit)

add_executable(unit_composition ${CMAKE_SOURCE_DIR}/tests/unit/composition_test.cpp)
target_link_libraries(unit_composition PRIVATE gvk GTest::gtest_main)
gtest_discover_tests(unit_composition PROPERTIES LABELS unit)

add_executable(unit_framework ${CMAKE_SOURCE_DIR}/tests/unit/framework_test.cpp)
target_link_libraries(unit_framework PRIVATE gvk GTest::gtest_main)
gtest_discover_tests(unit_framework PROPERTIES LABELS unit)

add_executable(unit_app_object ${CMAKE_SOURCE_DIR}/tests/unit/app_object_test.cpp)
target_link_libraries(unit_app_object PRIVATE glimmerhold_app GTest::gtest_main)
gtest_discover_tests(unit_app_object PROPERTIES LABELS unit)

add_executable(unit_app_update ${CMAKE_SOURCE_DIR}/tests/unit/app_update_test.cpp)
target_link_libraries(unit_app_update PRIVATE glimmerhold_app GTest::gtest_main)
gtest_discover_tests(unit_app_update PROPERTIES LABELS unit)

add_executable(unit_app_panel ${CMAKE_SOURCE_DIR}/tests/unit/app_panel_test.cpp)
target_link_libraries(unit_app_panel PRIVATE glimmerhold_app GTest::gtest_main)
gtest_discover_tests(unit_app_panel PROPERTIES LABELS unit)
