#!/usr/bin/env bash
# Makes the two agreement PDFs from their HTML sources (needs LibreOffice:
# scripts/setup.sh --extras). Run after editing a source; commit the PDFs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for name in privacy_agreement user_agreement; do
  soffice --headless "-env:UserInstallation=file://$profile" --convert-to pdf:writer_web_pdf_Export \
    --outdir "$here" "$here/src/$name.html" >/dev/null
  test -s "$here/$name.pdf"
done
echo "made $here/privacy_agreement.pdf and $here/user_agreement.pdf"
