#!/usr/bin/env bash
# Builds the programs of QUORVA (showing the build's progress), lays out the
# demo disk in run/ (once) and starts the family at VANDOR on it through the
# launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
# A run/ that holds no disk and is not empty is refused by init, never
# cleared: it may hold the user's own files.
if [ ! -e run/FD01 ]; then
  build/bin/quorva init run --demo
fi
cd run
exec ../build/bin/quorva "$@"
