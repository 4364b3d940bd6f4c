#!/usr/bin/env bash
# Installs, when missing, every Debian package that building, testing,
# benchmarking, packaging and running QUORVA needs (make and zlib also for
# building the Harbour compiler the build back end runs, and the programs it
# links; dpkg-dev, lintian and man-db for building and checking the Debian
# package and the man pages), and the decimal-comma locale the tests read
# numbers under. Supported: Debian 12 (bookworm).
set -euo pipefail
# One LLVM version for the fuzz build's compiler, its sanitizer runtime and
# the layout check: the layout of the code is clang-format 14's.
llvm=14
packages=(cmake ninja-build g++ "clang-$llvm" "libclang-rt-$llvm-dev" "clang-format-$llvm" pkg-config
  libncurses-dev libsqlite3-dev sqlite3 libgtest-dev libgmock-dev libbenchmark-dev tmux ncurses-term
  locales make zlib1g-dev dpkg-dev lintian man-db)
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
# A locale with a decimal comma: numbers in the files must not follow it.
if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
  echo "bootstrap: generating the locale de_DE.UTF-8"
  $SUDO sed -i -E 's/^# *(de_DE\.UTF-8 UTF-8)/\1/' /etc/locale.gen
  grep -qx 'de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
