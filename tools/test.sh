#!/usr/bin/env bash
# Installs the build dependencies, builds everything and runs the whole test suite; then builds
# the unit and hosting tests again under AddressSanitizer (with leak checks) and
# UndefinedBehaviorSanitizer and runs them there too. Any failure or finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

run_tests() {
    # Editor tests render and open windows: give them a virtual display.
    (cd "$1" && xvfb-run -a --server-args="-screen 0 1920x1080x24" \
        ctest --output-on-failure --parallel "$(nproc)" --timeout 600)
}

tools/setup-debian.sh
tools/build.sh
run_tests "${BRULATOR_BUILD_DIR:-build}"

# The sanitized build holds only what these tests load: the shared code, the unit tests, and the
# VST3 and LV2 bundles for the hosting test. The real-time test is not among them: it replaces
# malloc, which a sanitizer cannot start under. The options apply to the build as well, since
# the build runs the test binaries (to list their tests) and the LV2 description step.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# A sanitized compile of a JUCE module needs up to about 3 GB: run no more at once than memory
# holds.
available_kb="$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)"
jobs=$(( available_kb / (3 * 1024 * 1024) ))
jobs=$(( jobs < 1 ? 1 : jobs > $(nproc) ? $(nproc) : jobs ))

sanitized_dir="${BRULATOR_SANITIZED_BUILD_DIR:-build-asan}"
BRULATOR_BUILD_DIR="$sanitized_dir" BRULATOR_BUILD_JOBS="$jobs" \
BRULATOR_BUILD_TARGETS="brulator_tests brulator_host_tests" \
    tools/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRULATOR_SANITIZERS=address,undefined \
                   -DBRULATOR_BUILD_BENCH=OFF -DBRULATOR_BUILD_TOOLS=OFF
run_tests "$sanitized_dir"
