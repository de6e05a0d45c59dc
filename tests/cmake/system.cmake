# System tests: the real program in a run folder of its own under Xvfb with the validation layer.
find_program(PYTHON3 python3 REQUIRED)

# One ctest entry per test method, so that they run in parallel: system.CLASS.METHOD for every
# `def test_...` of every `class` in the test_*.py files here, read at configure time. A changed or
# new file makes the build configure again, so a new method is registered without more ado.
file(GLOB system_test_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/system/test_*.py)
foreach(script ${system_test_scripts})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  file(STRINGS ${script} lines REGEX "^(class [A-Za-z_][A-Za-z0-9_]*[(:]|    def test[A-Za-z0-9_]*\\()")
  set(class "")
  foreach(line ${lines})
    if(line MATCHES "^class ([A-Za-z_][A-Za-z0-9_]*)")
      set(class ${CMAKE_MATCH_1})
    elseif(line MATCHES "^    def (test[A-Za-z0-9_]*)" AND class)
      set(name system.${class}.${CMAKE_MATCH_1})
      add_test(NAME ${name} COMMAND ${PYTHON3} ${script} ${CMAKE_BINARY_DIR} ${class}.${CMAKE_MATCH_1})
      set_tests_properties(${name} PROPERTIES LABELS system TIMEOUT 180)
    endif()
  endforeach()
endforeach()

# Small programs that the system tests run beside the program.
add_executable(ui_probe ${CMAKE_SOURCE_DIR}/tests/system/ui_probe.cpp)
target_link_libraries(ui_probe PRIVATE gvk)
find_package(X11 REQUIRED)
add_executable(close_request ${CMAKE_SOURCE_DIR}/tests/system/close_request.cpp)
target_link_libraries(close_request PRIVATE X11::X11)
add_executable(robustness_probe ${CMAKE_SOURCE_DIR}/tests/system/robustness_probe.cpp)
target_link_libraries(robustness_probe PRIVATE gvk)
