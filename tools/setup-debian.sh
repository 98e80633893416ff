#!/usr/bin/env bash
# Installs what building and testing The Brulator needs on Debian 12 (run as root).
set -euo pipefail

packages=(
    build-essential cmake pkg-config git
    juce-modules-source
    libcurl4-openssl-dev
    # The update check speaks TLS only; curl merely recommends the CA store.
    ca-certificates
    libgtest-dev libbenchmark-dev
    xvfb xauth
    # The suite runs Ardour headless (ardour7-lua) on a session with both built formats.
    ardour
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
