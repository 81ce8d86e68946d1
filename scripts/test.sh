#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test headless; ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
build_dir=${BUILD_DIR:-build}
export QT_QPA_PLATFORM=offscreen
if [ -f Calendar/res/fonts.conf ]; then
  export FONTCONFIG_FILE="$PWD/Calendar/res/fonts.conf"
fi
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
