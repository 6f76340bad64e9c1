#!/usr/bin/env bash
# Collects the tr() texts of src/ into the Chinese translation file; existing translations are
# kept, new texts are left unfinished for a translator to fill in.
set -euo pipefail
cd "$(dirname "$0")/.."
/usr/lib/qt6/bin/lupdate -no-obsolete -locations none src -ts resources/translations/tarvix_zh_CN.ts
