#!/usr/bin/env bash
# Builds the Debian package build/package/quillhub_<version>_<arch>.deb and, when lintian
# is installed (./scripts/setup.sh --extras), checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
cmake --preset package
cmake --build --preset package
deb=$(ls -t build/package/quillhub_*.deb | head -n 1)
echo "package: $deb"
if command -v lintian >/dev/null; then
  lintian --info "$deb" || { echo "lintian found errors in $deb" >&2; exit 1; }
fi
