#!/usr/bin/env bash
# Installs the Debian packages OSCILAB needs to build and test, when missing.
# Run as root to install; as another user it only reports what is missing.
set -euo pipefail

packages=(
  g++ cmake make clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  openmpi-bin libopenmpi-dev procps
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl1-mesa-dev libxkbcommon-dev
  fonts-dejavu-core fonts-dejavu-extra
  libqcustomplot-dev qt6-svg-dev
  xvfb openbox xdotool
  libfftw3-dev
  pybind11-dev python3-dev python3-numpy python3-pytest
  help2man lintian desktop-file-utils shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
