#!/usr/bin/env bash
# Installs the Debian packages that Morvisk needs to build, test and run,
# when they are missing. Works as root or through sudo, with no input.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-ttf-dev libx11-dev libvorbis-dev libmpg123-dev libmp3lame-dev
  libpng-dev libebur128-dev libenet-dev libgtest-dev libbenchmark-dev
  fonts-dotgothic16
  file  # cpack -G DEB finds the executables with it (dpkg-dev comes with build-essential)
)
# Only for the tests that drive a real window.
if [[ "${MORVISK_WITH_TEST_TOOLS:-0}" == 1 ]]; then
  PACKAGES+=(xvfb xauth xdotool clang-format)
  # The install and package checks: the package is linted, and the desktop
  # entry, the metadata and the manual page validated.
  PACKAGES+=(lintian desktop-file-utils appstream man-db)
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
  AS_ROOT=()
elif command -v sudo >/dev/null; then
  AS_ROOT=(sudo)
else
  echo "error: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi
# sudo drops the environment, so the settings go through env; a fresh
# machine may still be running its own apt jobs, so wait for the lock.
APT=("${AS_ROOT[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q -y
     -o DPkg::Lock::Timeout=600 -o Dpkg::Options::=--force-confdef
     -o Dpkg::Options::=--force-confold)
"${APT[@]}" update </dev/null
"${APT[@]}" install --no-install-recommends "${missing[@]}" </dev/null
