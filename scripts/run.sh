#!/usr/bin/env bash
# Installs what is missing, builds an optimised quillhub and starts it. Options go to
# the program: ./scripts/run.sh --simulated-pen tries it without a pen.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset release
cmake --build --preset release --target quillhub App
exec ./build/release/bin/quillhub "$@"
