#!/usr/bin/env bash
# Installs the Debian packages Varnex needs to build, test and run.
# Only packages that are missing are installed, so a prepared machine runs it in a second.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5sql5-sqlite libqt5opengl5-dev
  qtdeclarative5-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
  qml-module-qtquick-layouts qml-module-qtquick-dialogs qml-module-qttest
  qtscript5-dev libqt5serialport5-dev qttools5-dev qttools5-dev-tools libqt5svg5-dev
  libopencv-dev libcgal-dev libgmp-dev libmpfr-dev libboost-dev
  libdxflib-dev libpolyclipping-dev
  libgtest-dev libbenchmark-dev
  fonts-wqy-microhei fonts-liberation fonts-dejavu-core xvfb xauth
  qttranslations5-l10n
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

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
