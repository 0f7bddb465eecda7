#!/usr/bin/env bash
# Installs the Debian packages that Morvisk needs to build, test and run,
# when they are missing. Works as root or through sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libvorbis-dev libmpg123-dev libmp3lame-dev
  libpng-dev libgtest-dev libbenchmark-dev
  fonts-dotgothic16
)
# Only for the tests that drive a real window.
if [[ "${MORVISK_WITH_TEST_TOOLS:-0}" == 1 ]]; then
  PACKAGES+=(xvfb xauth xdotool)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
  SUDO=()
elif command -v sudo >/dev/null; then
  SUDO=(sudo)
else
  echo "error: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
