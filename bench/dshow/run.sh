#!/bin/sh
# Decodes a 10 s 1080p H.264 file with the ffmpeg program and through our graph,
# and prints both frame rates and their ratio. Usage: run.sh [BUILD_DIR]
set -e
build=${1:-$(dirname "$0")/../../build/bench}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
if [ ! -x "$build/bin/dshow_decode_bench" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
    cmake --build "$build" --target dshow_decode_bench -j 4 > /dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/bench1080.mp4
ffmpeg -v error -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 -c:v libx264 -preset veryfast \
    -pix_fmt yuv420p "$file"

t0=$(date +%s.%N)
ffmpeg -v error -i "$file" -pix_fmt bgra -f null -
t1=$(date +%s.%N)
ffmpeg_fps=$(echo "250 / ($t1 - $t0)" | bc -l)

ours=$("$build/bin/dshow_decode_bench" "$file" | tail -n 1)
ours_fps=$(echo "$ours" | awk '{print $6}')
printf 'ffmpeg fps %.1f\n' "$ffmpeg_fps"
echo "graph $ours"
printf 'ratio %.3f\n' "$(echo "$ours_fps / $ffmpeg_fps" | bc -l)"
