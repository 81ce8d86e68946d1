#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test headless; ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
# Tests never touch the user's own registry file, profile, data and private folders or database configuration;
# a test that needs other ones sets its own.
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -m 700 "$sandbox/tmp"
export VELMO_REGISTRY_FILE="$sandbox/registry.ini"
export VELMO_PROFILE_FILE="$sandbox/profile.ini"
export VELMO_TEMP_DIR="$sandbox/tmp"
export VELMO_DATABASE_CONFIG="$sandbox/database.conf"
export XDG_DATA_HOME="$sandbox/data"
if [ -f Calendar/res/fonts.conf ]; then
  export FONTCONFIG_FILE="$PWD/Calendar/res/fonts.conf"
fi
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
