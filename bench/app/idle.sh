#!/usr/bin/env bash
# The program's CPU on a still screen and while playing, against four plain
# decodes of the demo's angles by the ffmpeg program measured in the same run.
# Starts the build's program under an X server of its own on a fresh demo
# project, measures it stopped, then playing (the space key), and prints
#   stopped_cores S playing_cores P decode_cores D ratio R
# with the CPU in cores (CPU seconds per second) and R = P / D.
# Usage: bench/app/idle.sh [BUILD_DIR] (build/default when not given).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/default}" && pwd)"
span=${IDLE_SPAN_SECONDS:-10}

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
project="$("$root/scripts/make-demo" "$build")"
media="$(dirname "$(dirname "$project")")/media"

# An X server on the first free display, which it names itself.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb

ticks=$(getconf CLK_TCK)
cpu_seconds() {   # user and system time of a process so far
    awk -v t="$ticks" '{ print ($14 + $15) / t }' "/proc/$1/stat"
}
cores_over() {    # CPU of a process over the span, in cores
    local before after
    before=$(cpu_seconds "$1")
    sleep "$span"
    after=$(cpu_seconds "$1")
    echo "$before $after $span" | awk '{ printf "%.3f", ($2 - $1) / $3 }'
}

"$build/bin/Tessaro" "$project" >"$work/program.log" 2>&1 &
program=$!
pids+=("$program")
window=""
for _ in $(seq 300); do
    window="$(xdotool search --onlyvisible --pid "$program" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "the program showed no window" >&2; cat "$work/program.log" >&2; exit 1; }
sleep 5   # the demo's sources open and the windows settle
stopped=$(cores_over "$program")

xdotool windowactivate --sync "$window" key space 2>/dev/null || xdotool key space
sleep 2
playing=$(cores_over "$program")
kill "$program" 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -9 "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true

# Four plain decodes of as much of each angle as was played, side by side:
# the CPU of the children this shell has waited for, before and after.
children_seconds() { awk -v t="$ticks" '{ print ($16 + $17) / t }' "/proc/$$/stat"; }
before=$(children_seconds)
decodes=()
for file in "$media"/angle*.mp4; do
    ffmpeg -nostdin -v error -t "$span" -i "$file" -f null - &
    decodes+=($!)
done
for job in "${decodes[@]}"; do wait "$job"; done
after=$(children_seconds)
decode=$(echo "$before $after $span" | awk '{ printf "%.3f", ($2 - $1) / $3 }')
ratio=$(echo "$playing $decode" | awk '{ printf "%.2f", ($2 > 0 ? $1 / $2 : 0) }')
echo "stopped_cores $stopped playing_cores $playing decode_cores $decode ratio $ratio"
