#!/usr/bin/env bash
# Installs what is missing, builds quillhub and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset dev
cmake --build --preset dev --target quillhub App
exec ./build/dev/bin/quillhub "$@"
