#!/usr/bin/env bash
# Installs every Debian package the designer, the updater, the installer and their tests need.
# Idempotent; works as root or through sudo.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git
  # Qt 6: widgets, SQL drivers, printing, SVG, picture-format plugins
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-image-formats-plugins
  # Qt's own texts (standard buttons, file and print dialogs) in Chinese
  qt6-translations-l10n
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc libgl-dev
  # text, fonts and pictures
  libfreetype-dev libfontconfig-dev fontconfig
  fonts-arphic-uming fonts-arphic-ukai fonts-wqy-zenhei fonts-liberation
  libgraphicsmagick++1-dev libpng-dev libjpeg62-turbo-dev libtiff-dev
  # storage and databases
  libsqlite3-dev sqlite3 unixodbc-dev tdsodbc odbc-postgresql postgresql
  # lunar-table generator, and the independent lunar table its output is checked against
  libnova-dev python3-lunardate
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev python3 python3-pyftpdlib xvfb xauth
  # pictures made by the tests without holding their pixels
  zlib1g-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
