# System tests: the real program in a run folder of its own under Xvfb with the validation layer.
find_program(PYTHON3 python3 REQUIRED)

# One ctest entry per test method, so that they run in parallel.
function(system_tests script class)
  foreach(t ${ARGN})
    add_test(NAME system.${class}.${t}
      COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tests/system/${script} ${CMAKE_BINARY_DIR} ${class}.${t})
    set_tests_properties(system.${class}.${t} PROPERTIES LABELS system TIMEOUT 180)
  endforeach()
endfunction()

system_tests(test_entry.py EntryTests
  test_default_run_opens_window_renders_and_ends_on_escape
  test_fullscreen_covers_the_primary_monitor
  test_fullscreen_only_for_exact_true
  test_width_zero_prints_runtime_error_and_exits_zero
  test_missing_settings_file_uses_defaults
  test_impossible_shadow_map_size_falls_back_with_a_warning)

system_tests(test_startup.py StartupTests
  test_no_sound_output_ends_with_the_message_and_status_minus_one
  test_missing_music_starts_silently_and_runs
  test_timing_line_once_and_the_h_key_logs_through_the_framework
  test_missing_model_file_ends_through_the_error_line_with_status_zero
  test_f2_shows_and_hides_the_settings_panel)

add_executable(ui_probe ${CMAKE_SOURCE_DIR}/tests/system/ui_probe.cpp)
target_link_libraries(ui_probe PRIVATE gvk)
system_tests(test_ui.py UiTests test_ui_pass_is_drawn_only_while_enabled)

system_tests(test_damaged_shader.py DamagedShaderTests
  test_damaged_shader_ends_through_the_error_line_with_status_zero)

find_package(X11 REQUIRED)
add_executable(close_request ${CMAKE_SOURCE_DIR}/tests/system/close_request.cpp)
target_link_libraries(close_request PRIVATE X11::X11)
system_tests(test_keys.py KeyTests
  test_c_puts_the_cursor_in_the_middle_of_the_window
  test_close_button_is_ignored_and_the_run_goes_on)

system_tests(test_sound_output.py SoundOutputTests
  test_no_sound_device_writes_only_the_failure_text)

add_executable(robustness_probe ${CMAKE_SOURCE_DIR}/tests/system/robustness_probe.cpp)
target_link_libraries(robustness_probe PRIVATE gvk)
system_tests(test_robustness.py RobustnessTests
  test_window_sizes_that_can_not_be_had_end_through_the_window_error
  test_errors_of_other_types_inside_the_loop_end_through_the_runtime_error
  test_x_server_ending_during_the_run_ends_it_cleanly
  test_x_server_ending_while_the_panel_is_shown_ends_the_run_cleanly
  test_killed_window_ends_the_run_cleanly)
