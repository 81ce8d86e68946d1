#!/usr/bin/env bash
# Installs what is needed, builds, and starts the calendar designer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
exec "${BUILD_DIR:-build}/bin/Calendar" "$@"
