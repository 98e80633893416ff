#!/usr/bin/env bash
# Runs pluginval on a built plug-in as a user's host would meet it: in a temporary home (the
# plug-in keeps its settings there, and a JUCE host finds an LV2 only in ~/.lv2, by its URI)
# and without reaching the network. Without a display the editor tests are left out.
#
#   tools/pluginval.sh <pluginval> vst3 <bundle.vst3 or its binary> [pluginval options...]
#   tools/pluginval.sh <pluginval> lv2 <bundle.lv2> <plug-in URI> [pluginval options...]
set -euo pipefail

pluginval=$1 kind=$2 bundle=$3
shift 3

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

case "$kind" in
    vst3)
        # <bundle>.vst3/Contents/<arch>/<name>.so
        if [ -f "$bundle" ]; then bundle="$(cd "$(dirname "$bundle")/../.." && pwd)"; fi
        target="$bundle"
        ;;
    lv2)
        mkdir -p "$home/.lv2"
        ln -s "$(cd "$bundle" && pwd)" "$home/.lv2/"
        target=$1
        shift
        ;;
    *)
        echo "unknown plug-in format: $kind" >&2
        exit 2
        ;;
esac

gui=()
[ -n "${DISPLAY:-}" ] || gui=(--skip-gui-tests)

HOME="$home" BRULATOR_UPDATE_HOST="" \
    "$pluginval" --strictness-level 10 --timeout-ms 600000 "${gui[@]}" "$@" --validate "$target"
