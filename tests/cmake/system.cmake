# System tests: the real program in a run folder of its own under Xvfb with the validation layer.
find_program(PYTHON3 python3 REQUIRED)

# One ctest entry per test method, so that they run in parallel: system.CLASS.METHOD for every test
# that unittest's loader finds in the test_*.py files here (list_tests.py asks it at configure
# time). A changed or new file makes the build configure again, so a new method is registered
# without more ado; a file that does not load stops the configure.
file(GLOB system_test_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/system/test_*.py)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${system_test_scripts} ${CMAKE_SOURCE_DIR}/tests/system/harness.py ${CMAKE_SOURCE_DIR}/tests/system/list_tests.py)
execute_process(
  COMMAND ${PYTHON3} -B ${CMAKE_SOURCE_DIR}/tests/system/list_tests.py ${CMAKE_BINARY_DIR} ${system_test_scripts}
  OUTPUT_VARIABLE system_test_list
  ERROR_VARIABLE system_test_errors
  RESULT_VARIABLE system_test_result)
if(NOT system_test_result EQUAL 0)
  message(FATAL_ERROR "The system tests could not be listed:\n${system_test_errors}")
endif()
string(REPLACE "\n" ";" system_test_list "${system_test_list}")
foreach(entry ${system_test_list})
  if(entry MATCHES "^(.+) ([A-Za-z0-9_]+\\.[A-Za-z0-9_]+)$")
    set(script ${CMAKE_MATCH_1})
    set(id ${CMAKE_MATCH_2})
    add_test(NAME system.${id} COMMAND ${PYTHON3} ${script} ${CMAKE_BINARY_DIR} ${id})
    set_tests_properties(system.${id} PROPERTIES LABELS system TIMEOUT 180)
  endif()
endforeach()

# Small programs that the system tests run beside the program.
add_executable(ui_probe ${CMAKE_SOURCE_DIR}/tests/system/ui_probe.cpp)
target_link_libraries(ui_probe PRIVATE gvk)
find_package(X11 REQUIRED)
add_executable(close_request ${CMAKE_SOURCE_DIR}/tests/system/close_request.cpp)
target_link_libraries(close_request PRIVATE X11::X11)
add_executable(robustness_probe ${CMAKE_SOURCE_DIR}/tests/system/robustness_probe.cpp)
target_link_libraries(robustness_probe PRIVATE gvk)

# Valid modules that fit none of the program's pipelines, which the damaged-shader test puts in
# the place of the program's own.
set(shader_fixture_dir ${CMAKE_BINARY_DIR}/tests/shader_fixtures)
set(shader_fixture_spv)
foreach(name two_outputs.frag storage_at_camera.frag large_push_block.frag many_textures.frag second_attribute.vert)
  compile_glsl(${CMAKE_SOURCE_DIR}/tests/system/shader_fixtures/${name} ${shader_fixture_dir}/${name}.spv shader_fixture_spv)
endforeach()
add_custom_target(shader_fixtures ALL DEPENDS ${shader_fixture_spv})
