# Unit test programs of the framework and the application object: one gtest program each.
set(unit_dir ${CMAKE_SOURCE_DIR}/tests/unit)
gtest_program(unit_transform LABEL unit SOURCES ${unit_dir}/transform_test.cpp LIBRARIES gvk)
gtest_program(unit_composition LABEL unit SOURCES ${unit_dir}/composition_test.cpp LIBRARIES gvk)
gtest_program(unit_framework LABEL unit SOURCES ${unit_dir}/framework_test.cpp LIBRARIES gvk)
gtest_program(unit_settings LABEL unit LIBRARIES simpleini
  SOURCES ${unit_dir}/settings_test.cpp ${CMAKE_SOURCE_DIR}/src/main/app/settings.cpp)
target_include_directories(unit_settings PRIVATE ${CMAKE_SOURCE_DIR}/src/main)
gtest_program(unit_app_object LABEL unit SOURCES ${unit_dir}/app_object_test.cpp LIBRARIES glimmerhold_app)
gtest_program(unit_app_update LABEL unit SOURCES ${unit_dir}/app_update_test.cpp LIBRARIES glimmerhold_app)
gtest_program(unit_app_panel LABEL unit SOURCES ${unit_dir}/app_panel_test.cpp LIBRARIES glimmerhold_app)

# The offscreen device with the validation layer, shared by every gpu test program.
add_library(gpu_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/gpu/gpu_test_support.cpp)
target_include_directories(gpu_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests/gpu)
target_link_libraries(gpu_test_support PUBLIC gvk GTest::gtest)

gtest_program(gpu_foundation LABEL gpu SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_buffers_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_descriptors_test.cpp
  ${CMAKE_SOURCE_DIR}/tests/gpu/foundation_frames_test.cpp)
# The frame test clears the back buffer with the system-test probes' own frame.
target_include_directories(gpu_foundation PRIVATE ${CMAKE_SOURCE_DIR}/tests/system)

# The last start-up step on the real scene, with the sound engine's creation replaced by a
# recording one (the program defines it itself); runs in the build folder.
gtest_program(gpu_app_start_up LABEL gpu RUN_FOLDER LIBRARIES glimmerhold_app
  SOURCES ${CMAKE_SOURCE_DIR}/tests/gpu/render_scene.cpp ${CMAKE_SOURCE_DIR}/tests/gpu/app_start_up_test.cpp)
