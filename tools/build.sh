#!/usr/bin/env bash
# Configures and builds every target into ./build (or $BRULATOR_BUILD_DIR). Arguments go to the
# configure step; BRULATOR_BUILD_TARGETS="a b" builds only those targets and what they need, and
# BRULATOR_BUILD_JOBS=N runs N compiles at once instead of one per core.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BRULATOR_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    # Paths inside the checkout are hashed relative to it, so clones share the cache.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

targets=()
for target in ${BRULATOR_BUILD_TARGETS:-}; do
    targets+=(--target "$target")
done

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
cmake --build "$build_dir" --parallel "${BRULATOR_BUILD_JOBS:-$(nproc)}" "${targets[@]}"
