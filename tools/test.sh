#!/usr/bin/env bash
# Sets up a fresh Debian machine, checks the formatting and runs every test:
# the normal build, then the unit tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the platform and audio tests under
# ThreadSanitizer, and the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

bash tools/setup.sh
bash tools/format.sh --check

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" --timeout 300

# The SDL window tests skip without a display; give them a virtual one.
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null && xvfb-run -a true 2>/dev/null; then
  xvfb-run -a ctest --test-dir build --output-on-failure -R Sdl --timeout 120
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVOXTREL_SANITIZE=ON -DVOXTREL_BENCH=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan -L unit --output-on-failure -j"$jobs" --timeout 600

# The threaded layers under ThreadSanitizer: only the platform and audio test
# programs (and the tools they run) are built, which keeps this to a few
# minutes. Any report fails the test it came from. With a virtual display the
# SDL window tests take part too. ASLR is off for the run: the sanitizer's
# fixed memory layout does not fit every kernel's randomised one.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVOXTREL_TSAN=ON
cmake --build build-tsan -j"$jobs" --target platform_tests audio_tests
display=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null && xvfb-run -a true 2>/dev/null; then
  display=(xvfb-run -a)
fi
TSAN_OPTIONS=second_deadlock_stack=1 "${display[@]}" setarch "$(uname -m)" -R \
  ctest --test-dir build-tsan -L unit --output-on-failure -j"$jobs" --timeout 600

if [ -x tools/fuzz.sh ]; then
  bash tools/fuzz.sh
fi
