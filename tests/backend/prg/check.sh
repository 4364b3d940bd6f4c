#!/usr/bin/env bash
# Builds the finished menu programs of this folder with Harbour and fails on
# any error or warning. c/ and f/ hold programs of dialect "C" and "F" as the
# code generator finishes them: the program's head, the menus, then the
# dialect's support routines from backend/prg, word for word.
# Usage: check.sh PREFIX   (PREFIX holds bin/hbmk2)
set -uo pipefail

if [ $# -ne 1 ] || [ ! -x "$1/bin/hbmk2" ]; then
  echo "usage: $0 PREFIX (a Harbour prefix holding bin/hbmk2)" >&2
  exit 2
fi
hbmk2=$1/bin/hbmk2
here=$(cd "$(dirname "$0")" && pwd)
support=$(cd "$here/../../../backend/prg" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

fail() {
  echo "FAIL: $*"
  failed=1
}

# The part both dialects share must read the same in both files.
common() {
  sed -n '/^\/\/ The routines of both dialects\.$/,/^\/\/ The routines of dialect "[CF]" only\.$/p' "$1" | sed '$d'
}
if [ -z "$(common "$support/menu_c.prg")" ]; then
  fail "menu_c.prg has no part marked as common to both dialects"
elif ! diff <(common "$support/menu_c.prg") <(common "$support/menu_f.prg") >"$work/common.diff"; then
  fail "the common part of menu_c.prg and menu_f.prg differs:"
  cat "$work/common.diff"
fi

# Every program ends with its dialect's support file (line ends aside).
for dialect in c f; do
  for program in "$here/$dialect"/*.PRG; do
    lines=$(wc -l <"$support/menu_$dialect.prg")
    if ! tail -n "$lines" "$program" | tr -d '\r' | cmp -s - "$support/menu_$dialect.prg"; then
      fail "$(basename "$program") does not end with the current menu_$dialect.prg"
    fi
  done
done

# Builds one executable from the programs given, the first one's procedure
# being the program's start.
build() {
  local name=$1
  shift
  local log=$work/$name.log
  if ! (cd "$work" && "$hbmk2" -q0 -n -m -w3 -es2 "$@" -o"$work/$name") >"$log" 2>&1; then
    fail "$name does not build:"
    cat "$log"
  elif grep -qi "warning" "$log"; then
    fail "$name builds with warnings:"
    cat "$log"
  elif [ ! -x "$work/$name" ]; then
    fail "$name: no executable"
  else
    echo "ok: $name"
  fi
}

# DEPOT runs STOCK, a second menu module of the same application whose menus
# carry the prefix B: the two modules' support routines must not clash.
build DEPOT "$here/c/DEPOT.PRG" "$here/c/STOCK.PRG"
build EMPTYC "$here/c/EMPTYC.PRG"
build SHOPF "$here/f/SHOPF.PRG"
build EMPTYF "$here/f/EMPTYF.PRG"

exit $failed
