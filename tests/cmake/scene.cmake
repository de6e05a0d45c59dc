# Scene logic: lights and GPU records, animation, time lines, light volume, light show, scene lights.
set(scene_unit_sources
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_light_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_animation_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_time_lines_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_sphere_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_light_show_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/unit/scene_lights_test.cpp)
add_executable(unit_scene ${scene_unit_sources})
target_link_libraries(unit_scene PRIVATE glimmerhold_app GTest::gtest_main)
gtest_discover_tests(unit_scene PROPERTIES LABELS unit)
