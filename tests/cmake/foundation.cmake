add_executable(unit_transform ${CMAKE_SOURCE_DIR}/tests/unit/transform_test.cpp)
target_link_libraries(unit_transform PRIVATE gvk GTest::gtest_main)
gtest_discover_tests(unit_transform PROPERTIES LABELS unit)
