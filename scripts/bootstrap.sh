#!/usr/bin/env bash
# Installs, when missing, the Debian packages QUORVA needs. With --programs,
# only those that building and running the programs need: the compiler,
# CMake and Ninja, the terminal library and SQLite (their static archives
# too), the terminal descriptions, and make and zlib for building the
# Harbour compiler the build back end runs and the programs it links.
# Without it, also those that testing and benchmarking need (GoogleTest,
# Google Benchmark, tmux, the sqlite3 shell, LLVM's compiler, sanitizer
# runtime and layout check, dpkg-dev, lintian and man-db for building and
# checking the Debian package and the man pages) and the decimal-comma
# locale the tests read numbers under. Supported: Debian 12 (bookworm).
set -euo pipefail
case "${1:-}" in
  --programs) only_programs=1 ;;
  "") only_programs=0 ;;
  *) echo "usage: bootstrap.sh [--programs]" >&2; exit 2 ;;
esac
packages=(cmake ninja-build g++ pkg-config libncurses-dev libsqlite3-dev ncurses-term make zlib1g-dev)
if [ "$only_programs" -eq 0 ]; then
  # One LLVM version for the fuzz build's compiler, its sanitizer runtime and
  # the layout check: the layout of the code is clang-format 14's.
  llvm=14
  packages+=("clang-$llvm" "libclang-rt-$llvm-dev" "clang-format-$llvm" sqlite3 libgtest-dev libgmock-dev
    libbenchmark-dev tmux locales dpkg-dev lintian man-db)
fi
SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "bootstrap: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
[ "$only_programs" -eq 1 ] && exit 0
# A locale with a decimal comma: numbers in the files must not follow it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "bootstrap: generating the locale de_DE.UTF-8"
  $SUDO sed -i -E 's/^# *(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
