# Scene content (models, textures, music) and the shader programs' interface.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(SPIRV_CROSS spirv-cross REQUIRED)

gtest_program(unit_content_assets LABEL unit SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/content_assets_test.cpp
  LIBRARIES PkgConfig::ASSIMP PkgConfig::MPG123 DEPENDS shaders
  DEFINITIONS GLIMMERHOLD_SOURCE_DIR="${CMAKE_SOURCE_DIR}" GLIMMERHOLD_SHADER_DIR="${CMAKE_BINARY_DIR}/shaders")
# The scene model table is header-only: the test reads it without linking the program.
target_include_directories(unit_content_assets PRIVATE ${CMAKE_SOURCE_DIR}/src/main)

add_test(NAME shader_interface
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/unit/shader_interface_test.py
          --spirv-cross ${SPIRV_CROSS} ${CMAKE_BINARY_DIR}/shaders)
set_tests_properties(shader_interface PROPERTIES LABELS unit)

add_test(NAME content_generator
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/unit/content_generator_test.py ${CMAKE_SOURCE_DIR})
set_tests_properties(content_generator PROPERTIES LABELS unit)
