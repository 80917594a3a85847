#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# This is the one list of packages; the Makefile and CI both call it.
set -euo pipefail

PACKAGES=(
  g++ clang cmake ninja-build pkg-config make
  libsdl2-dev libgl-dev libgl1-mesa-dri libegl1 libegl-mesa0 libgles2
  libpng-dev libjpeg-dev zlib1g-dev
  libogg-dev libvorbis-dev libmpg123-dev
  libmp3lame-dev
  libboost-context-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb  # a private X server for the test of the pointer on x11
  libclang-rt-14-dev
  fonts-dejavu-core libfreetype-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
