#!/usr/bin/env bash
# Installs the build dependencies, builds every format, installs the VST3 and LV2 bundles into
# ~/.vst3 and ~/.lv2, and starts the Standalone app.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-debian.sh
tools/build.sh

artefacts="${BRULATOR_BUILD_DIR:-build}/Brulator_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/The Brulator.vst3" "$HOME/.lv2/The Brulator.lv2"
cp -R "$artefacts/VST3/The Brulator.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/The Brulator.lv2" "$HOME/.lv2/"
echo "Installed The Brulator.vst3 into ~/.vst3 and The Brulator.lv2 into ~/.lv2"

app="$artefacts/Standalone/The Brulator"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$app"
else
    echo "No display: starting the Standalone app on a virtual one (xvfb-run)"
    exec xvfb-run -a "$app"
fi
