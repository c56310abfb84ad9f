#!/usr/bin/env bash
# Quillo! inside another build: tests/install/add_subdirectory/CMakeLists.txt,
# copied to a folder outside the tree, takes it in with add_subdirectory() and
# its tests off. It must configure, every file the build reads must be there
# (ninja -n), and a source that includes the tree's headers as "core/..."
# must compile.
#   add_subdirectory.sh SOURCE_DIR C_COMPILER CXX_COMPILER
set -euo pipefail
source=$(realpath -- "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL [add_subdirectory]: $*" >&2; [[ -s $work/log ]] && tail -n 30 "$work/log" >&2; exit 1; }

mkdir "$work/host"
cp "$source/tests/install/add_subdirectory/CMakeLists.txt" "$work/host/"
cmake -S "$work/host" -B "$work/build" -G Ninja -DQUILLO_TREE="$source" -DQUILLO_TESTS=OFF \
    -DCMAKE_C_COMPILER="$2" -DCMAKE_CXX_COMPILER="$3" >"$work/log" 2>&1 || fail "configuring"
ninja -C "$work/build" -n all >"$work/log" 2>&1 || fail "a file the build reads is missing"
object=quillo/core/CMakeFiles/quillo_core.dir/clock.cpp.o
ninja -C "$work/build" "$object" >"$work/log" 2>&1 || fail "compiling $object"
echo ok
