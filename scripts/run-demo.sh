#!/usr/bin/env bash
# Builds QUORVA, lays out a fresh disk in run/ from the default files and
# starts the family on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
mkdir -p run
for f in data/*; do
  [ -f "$f" ] && cp -n "$f" run/ 2>/dev/null || true
done
cd run
exec ../build/bin/VESKAR "$@"
