#!/usr/bin/env bash
# Runs start_sound in one situation and checks its output and exit status.
# Usage: check_start.sh CASE START_SOUND MUSIC.mp3
#   no-output      no back end can open: exact failure text on stderr, status 255
#   noisy-back-end ALSA on a card that does not exist, where ALSA and OpenAL Soft log their
#                  errors: still the exact failure text alone on stderr, status 255
#   null-output    the null back end: plays, one diagnostic line, nothing on stderr
#   missing-music  music file absent: null music, nothing on stderr, status 0
#   release        under valgrind (or the sanitizers): music dropped before the engine, no leak, no error
#   engine-first   under valgrind (or the sanitizers): engine dropped first, the held music still safe to use
set -euo pipefail
case_name=$1
program=$2
music=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Only the configuration given here counts, not one of the user's.
export HOME=$work XDG_CONFIG_HOME=$work ALSOFT_CONF=$work/alsoft.conf
: >"$ALSOFT_CONF"

fail() { echo "FAIL: $*"; echo "--- stdout"; cat "$work/out"; echo "--- stderr"; cat "$work/err"; exit 1; }
run() {
    set +e
    "$@" >"$work/out" 2>"$work/err"
    status=$?
    set -e
}
clean_exit() {
    [ "$status" -eq 0 ] || fail "status $status"
    [ ! -s "$work/err" ] || fail "stderr not empty"
}
# Under valgrind; a program of the sanitizer build (SANITIZED=1) runs as it is instead, valgrind
# cannot run it, and its own AddressSanitizer and LeakSanitizer make the same checks.
grind() {
    if [ "${SANITIZED:-0}" = 1 ]; then
        run "$@"
        return
    fi
    run valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
        --show-leak-kinds=definite,indirect "$@"
}

case $case_name in
no-output)
    # The wave writer without a file to write cannot open.
    export ALSOFT_DRIVERS=wave
    run "$program" "$music" 100
    [ "$status" -eq 255 ] || fail "status $status, expected 255"
    printf 'Could not initilize sound engine!' | cmp -s - "$work/err" || fail "stderr is not the exact failure text"
    grep -q 'no sound output device could be opened' "$work/out" || fail "no diagnostic line"
    ;;
noisy-back-end)
    export ALSOFT_DRIVERS=alsa
    printf '[alsa]\ndevice = hw:CARD=NoSuchCard\n' >"$ALSOFT_CONF"
    run "$program" "$music" 100
    [ "$status" -eq 255 ] || fail "status $status, expected 255"
    printf 'Could not initilize sound engine!' | cmp -s - "$work/err" || fail "stderr is not the exact failure text"
    ;;
null-output)
    export ALSOFT_DRIVERS=null
    run "$program" "$music" 300
    clean_exit
    grep -q '^Sound engine 1.6.0: using output device "No Output"$' "$work/out" || fail "no device line"
    grep -Eq '^music playing, position (2[0-9][0-9]|3[0-9][0-9]) ms$' "$work/out" || fail "music position"
    ;;
missing-music)
    export ALSOFT_DRIVERS=null
    run "$program" "$work/no-such-file.mp3" 50
    clean_exit
    grep -qx 'music missing, position 0 ms' "$work/out" || fail "music not reported missing"
    ;;
release)
    export ALSOFT_DRIVERS=null
    grind "$program" "$music" 500
    [ "$status" -eq 0 ] || fail "status $status under valgrind"
    grep -q '^music playing' "$work/out" || fail "music did not play"
    ;;
engine-first)
    export ALSOFT_DRIVERS=null
    grind "$program" "$music" 500 engine-first
    [ "$status" -eq 0 ] || fail "status $status under valgrind"
    grep -q '^after the engine: position [0-9]* ms$' "$work/out" || fail "held music not queried"
    ;;
*)
    echo "unknown case $case_name"
    exit 2
    ;;
esac
echo "ok: $case_name"
