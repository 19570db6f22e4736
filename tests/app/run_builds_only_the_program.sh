#!/usr/bin/env bash
# scripts/run builds what the program needs to start and nothing more: the
# program, its device plug-ins and the demo maker, without a test or a
# benchmark among what those targets pull in. Usage: <source dir> <build dir>
set -euo pipefail
source_dir=$1
build_dir=$2
line=$(grep -E 'cmake --build .*--target' "$source_dir/scripts/run")
targets=${line##*--target }
for needed in Tessaro Device_Null Device_System tessaro_make_demo; do
    [[ " $targets " == *" $needed "* ]] || { echo "scripts/run does not build $needed"; exit 1; }
done
[ -f "$build_dir/Makefile" ] || { echo "not a Makefile build: skipped"; exit 77; }
# Every command the targets would run, forced as in a fresh build.
# shellcheck disable=SC2086
commands=$(make -C "$build_dir" -n -B $targets 2>/dev/null)
[ -n "$commands" ] || { echo "the build of $targets shows no commands"; exit 1; }
if grep -E '/(tests|bench)/[^ ]*\.(cpp|o)\b' <<<"$commands" | head -3 | grep .; then
    echo "scripts/run would build tests or benchmarks"
    exit 1
fi
grep -q 'app/main/Tessaro.cpp' <<<"$commands" || { echo "the program itself is not built"; exit 1; }
echo "scripts/run builds: $targets"
