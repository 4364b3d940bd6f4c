#!/usr/bin/env bash
# The whole test suite: bootstrap, check the layout of the code, build and
# run every test, build and try the Debian package; then the same
# under AddressSanitizer and UndefinedBehaviorSanitizer; then each fuzz target
# briefly. Exits non-zero on the first failure.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
bash scripts/bootstrap.sh

echo "== layout of the code (.clang-format; scripts/check-format.sh --fix applies it)"
bash scripts/check-format.sh

# Warnings are errors in every build of this script; the plain build is the
# Release build a user makes, so the optimiser's warnings are seen.
echo "== build and test"
# build/ is shared with the run command, which may have configured it for
# the programs alone: the tests and benchmarks are turned on here.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVA_WERROR=ON -DQUORVA_TESTS=ON \
  -DQUORVA_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== the Debian package: built, unpacked, a demo session from it, lintian"
bash scripts/check-package.sh build

echo "== support routines of the generated programs, built by Harbour"
if [ -n "${QUORVA_HARBOUR:-}" ]; then
  bash tests/backend/prg/check.sh "$QUORVA_HARBOUR"
elif [ "${CI:-}" = "true" ]; then
  echo "QUORVA_HARBOUR is not set: .ci/run builds Harbour and sets it"; exit 1
else
  echo "skipped: QUORVA_HARBOUR is not set (the tests over Harbour are skipped too; see README)"
fi

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVA_SANITIZE=ON -DQUORVA_BENCH=OFF \
  -DQUORVA_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz targets"
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVA_FUZZ=ON \
  -DQUORVA_BENCH=OFF -DQUORVA_WERROR=ON -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined,fuzzer-no-link" >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_all
for f in build-fuzz/bin/*_fuzz; do
  [ -x "$f" ] || continue
  name=$(basename "$f" _fuzz)
  corpus=$(mktemp -d)
  [ -d "tests/fuzz/corpus/$name" ] && cp tests/fuzz/corpus/"$name"/* "$corpus"/ 2>/dev/null || true
  echo "fuzz: $name (${QUORVA_FUZZ_SECONDS:-10} s)"
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$f" -max_total_time="${QUORVA_FUZZ_SECONDS:-10}" -print_final_stats=1 "$corpus" >"$corpus.log" 2>&1 \
    || { tail -n 40 "$corpus.log"; echo "fuzz target $name failed"; exit 1; }
  grep -E '^stat::number_of_executed_units' "$corpus.log" || true
  rm -rf "$corpus" "$corpus.log"
done
echo "all tests passed"
