# Sound engine tests: they play through OpenAL Soft's null and wave back ends (no sound card needed).
set(sound_fixture_dir ${CMAKE_BINARY_DIR}/tests/sound)
set(click_track ${sound_fixture_dir}/clicks_2s.mp3)
add_custom_command(
  OUTPUT ${click_track}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${sound_fixture_dir}
  COMMAND ${CMAKE_SOURCE_DIR}/tests/sound/make_click_track.sh ${click_track} 4
  DEPENDS ${CMAKE_SOURCE_DIR}/tests/sound/make_click_track.sh
  COMMENT "Making the click-track fixture")
add_custom_target(sound_fixtures ALL DEPENDS ${click_track})

gtest_program(unit_sound LABEL unit TIMEOUT 60 SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/sound_engine_test.cpp LIBRARIES sound
  DEFINITIONS SOUND_FIXTURE_DIR="${sound_fixture_dir}" GLIMMERHOLD_SOURCE_DIR="${CMAKE_SOURCE_DIR}" DEPENDS sound_fixtures)

add_executable(start_sound ${CMAKE_SOURCE_DIR}/tests/sound/start_sound.cpp)
target_link_libraries(start_sound PRIVATE sound)
add_dependencies(start_sound sound_fixtures)
foreach(case no-output noisy-back-end null-output missing-music release engine-first)
  add_test(NAME sound_start_${case}
           COMMAND ${CMAKE_SOURCE_DIR}/tests/sound/check_start.sh ${case} $<TARGET_FILE:start_sound> ${click_track})
  set_tests_properties(sound_start_${case} PROPERTIES LABELS unit TIMEOUT 60
                       ENVIRONMENT SANITIZED=$<BOOL:${GLIMMERHOLD_SANITIZE}>)
endforeach()
