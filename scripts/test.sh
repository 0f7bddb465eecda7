#!/usr/bin/env bash
# Sets everything up on Debian 12, builds and runs every test: once in a
# normal build and once under AddressSanitizer + UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
MORVISK_WITH_TEST_TOOLS=1 bash scripts/setup-debian.sh
jobs=$(nproc)
# One "cpu" of CTest's resources per processor: that many suites work at
# once, and the suites that only wait on the clock (real windows, games
# over the network) need none, so they run beside them (see
# cmake/list_test_suites.cmake). No test may hang the run: each has ten
# minutes at most.
resources=$(mktemp --suffix=.json)
trap 'rm -f "$resources"' EXIT
printf '{"version": {"major": 1, "minor": 0}, "local": [{"cpu": [{"id": "0", "slots": %d}]}]}\n' \
  "$jobs" >"$resources"
ctest_flags=(--output-on-failure --no-tests=error --timeout 600 -j $((jobs + 4))
             --resource-spec-file "$resources")

echo "== house style"
bash scripts/check-format.sh

echo "== build"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
echo "== tests"
ctest --test-dir build "${ctest_flags[@]}"

echo "== build (address + undefined behaviour sanitizers)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVISK_SANITIZE=ON \
  -DMORVISK_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"
echo "== tests (sanitizers)"
# The system's display and sound libraries keep some allocations for the
# life of the process; scripts/lsan.supp names them.
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" \
  ctest --test-dir build-asan "${ctest_flags[@]}"
