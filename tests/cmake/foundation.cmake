# Unit test programs of the framework and the application object: one gtest program each.
function(foundation_unit_test name libraries)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${libraries} GTest::gtest_main)
  gtest_discover_tests(${name} PROPERTIES LABELS unit)
endfunction()

set(unit_dir ${CMAKE_SOURCE_DIR}/tests/unit)
foundation_unit_test(unit_transform gvk ${unit_dir}/transform_test.cpp)
foundation_unit_test(unit_composition gvk ${unit_dir}/composition_test.cpp)
foundation_unit_test(unit_framework gvk ${unit_dir}/framework_test.cpp)
foundation_unit_test(unit_settings simpleini ${unit_dir}/settings_test.cpp ${CMAKE_SOURCE_DIR}/src/main/app/settings.cpp)
target_include_directories(unit_settings PRIVATE ${CMAKE_SOURCE_DIR}/src/main)
foundation_unit_test(unit_app_object glimmerhold_app ${unit_dir}/app_object_test.cpp)
foundation_unit_test(unit_app_update glimmerhold_app ${unit_dir}/app_update_test.cpp)
foundation_unit_test(unit_app_panel glimmerhold_app ${unit_dir}/app_panel_test.cpp)

# The offscreen device with the validation layer, shared by every gpu test program.
add_library(gpu_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/gpu/gpu_test_support.cpp)
target_include_directories(gpu_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/gpu)
target_link_libraries(gpu_test_support PUBLIC gvk GTest::gtest)

add_executable(gpu_foundation ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_buffers_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_descriptors_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_frames_test.cpp)
target_link_libraries(gpu_foundation PRIVATE gpu_test_support)
gtest_discover_tests(gpu_foundation PROPERTIES LABELS gpu DISCOVERY_TIMEOUT 60)
