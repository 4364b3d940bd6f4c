#!/usr/bin/env bash
# Builds the programs of QUORVA (nothing of the tests or benchmarks) into
# build/, after installing what building and running them needs.
#
# build/ is shared with the test command, which makes it a Release build of
# everything with warnings as errors. A build/ that is already configured
# (by either command) is built as it stands, never reconfigured with other
# options, so that neither command makes the other rebuild everything. A
# fresh one is configured as a Release build without the tests and the
# benchmarks; the test command turns them on when it runs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh --programs
if [ ! -f build/CMakeCache.txt ]; then
  echo "build: configuring build/ (a Release build of the programs)"
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVA_TESTS=OFF -DQUORVA_BENCH=OFF >/dev/null
fi
echo "build: building the programs"
cmake --build build --target quorva_programs
