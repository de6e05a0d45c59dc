#!/usr/bin/env bash
# Writes a mono MP3 of short clicks, one every 500 ms, 240 ms into each period.
# Usage: make_click_track.sh OUTPUT.mp3 PERIODS
set -euo pipefail
out=$1
periods=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No dither (-D): the same track on every build, so that the tests that damage it are repeatable.
# One period: 240 ms of silence, a 10 ms 1 kHz burst fading out, 250 ms of silence.
sox -D -n -r 44100 -c 1 -b 16 "$work/period.wav" synth 0.01 sine 1000 fade 0 0.01 0.008 pad 0.24 0.25
sox -D "$work/period.wav" "$work/track.wav" repeat $((periods - 1))
lame --quiet -m m -b 96 "$work/track.wav" "$out.tmp"
mv "$out.tmp" "$out"
