#!/usr/bin/env bash
# Configures and builds every target into ./build (or $BRULATOR_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir="${BRULATOR_BUILD_DIR:-build}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
    # Paths inside the checkout are hashed relative to it, so clones share the cache.
    export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(pwd)}"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
