#!/usr/bin/env bash
# Makes the pictures of docs/guide.md from the real programs: lays out a
# fresh demo disk, walks the guide's tour in a private tmux server (80 x 25,
# TERM=tmux-256color, LANG=C.UTF-8), and draws each screen it stops at as
# an SVG with build/pictures/screen_svg.
#
#   bash scripts/screenshots.sh [--check] [FOLDER]
#
# FOLDER is where the pictures go (docs/pictures by default). The programs
# are taken from QUORVA_BIN_DIR (build/bin by default). The picture of the
# generated program SALESMNU needs Harbour (QUORVA_HARBOUR, see README.md);
# without it that picture is skipped and the script says so. --check then
# makes sure that every docs/pictures/NAME.svg the guide names was made.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

check=0
if [ "${1:-}" = "--check" ]; then check=1; shift; fi
[ $# -le 1 ] || { echo "usage: bash scripts/screenshots.sh [--check] [FOLDER]" >&2; exit 2; }
out=${1:-docs/pictures}
bin=$(cd "${QUORVA_BIN_DIR:-build/bin}" && pwd)
svg=$bin/../pictures/screen_svg
for f in "$bin/quorva" "$svg"; do
  [ -x "$f" ] || { echo "screenshots: $f is missing: build first (cmake --build build)" >&2; exit 1; }
done
command -v tmux >/dev/null || { echo "screenshots: tmux is missing" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

work=$(mktemp -d)
server=quorva-pictures-$$
cleanup() {
  tmux -L "$server" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
disk=$work/disk
"$bin/quorva" init "$disk" --demo >/dev/null

harbour=${QUORVA_HARBOUR:-}
tmux -L "$server" -f /dev/null start-server \; set-option -g remain-on-exit on \; \
  new-session -d -s tour -x 80 -y 25 -c "$disk" \
  "env TERM=tmux-256color LANG=C.UTF-8 QUORVA_HARBOUR='$harbour' '$bin/quorva'"
pane=tour:0

tm() { tmux -L "$server" "$@"; }
keys() { tm send-keys -t "$pane" "$@"; }
type_text() { tm send-keys -t "$pane" -l "$1"; }
screen() { tm capture-pane -p -t "$pane"; }

# Waits until the pane shows TEXT; the deadline is far beyond any screen's
# drawing on a loaded machine.
wait_for() {
  local text=$1 tries=0
  until screen | grep -qF -- "$text"; do
    tries=$((tries + 1))
    if [ $tries -gt 600 ]; then
      echo "screenshots: the screen never showed \"$text\"; it shows:" >&2
      screen >&2
      exit 1
    fi
    sleep 0.05
  done
}

# Draws the pane as OUT/NAME.svg once two captures in a row agree (the
# program has finished drawing).
snap() {
  local name=$1 before after tries=0
  before=$(tm capture-pane -e -N -p -t "$pane")
  while :; do
    sleep 0.1
    after=$(tm capture-pane -e -N -p -t "$pane")
    [ "$before" = "$after" ] && break
    before=$after
    tries=$((tries + 1))
    [ $tries -lt 50 ] || break
  done
  local cursor
  cursor=$(tm display-message -p -t "$pane" '#{cursor_flag},#{cursor_x},#{cursor_y}')
  if [ "${cursor%%,*}" = 1 ]; then
    printf '%s\n' "$after" | "$svg" --cursor "${cursor#*,}" >"$out/$name.svg"
  else
    printf '%s\n' "$after" | "$svg" >"$out/$name.svg"
  fi
  echo "picture: $name.svg"
}

# A field of the painter at the cursor: the dialog with NAME, the question
# after it answered by the keys that follow.
define_field() {
  keys C-f
  wait_for "Field:["
  type_text "$1"
  keys Enter
}

# ---- VANDOR's first screen, then the main menu
wait_for "Enter a defined program name"
keys Escape
wait_for "X. End Session"
snap main-menu

# ---- VESKAR: paint the report CUSTBAL
keys E
wait_for "REPORT LAYOUTS"
type_text CUSTBAL
keys Enter
wait_for "Report does not exist"
type_text "Customer balances"
keys Enter
wait_for "Enter a previously defined System Name"
keys Enter
wait_for "Proceed to create report"
keys Enter
wait_for "Press  Alt & H"
# Line 1: the date, the title, the page number.
keys F3
type_text "                  CUSTOMER BALANCES"
type_text "               Page "
keys F1 Enter
# Line 2: the column headings.
type_text " Number  Name                               Balance"
keys Enter
# Line 3: the loop line, one per customer.
type_text "~"
define_field CUSTNO
wait_for "Continue, Next field or Re-enter"
wait_for "File:[CUSTEXT"
keys N Enter
wait_for "File:[CUSTOMER"
keys Enter
wait_for "COL :   1 of"
keys -N 8 Right
define_field NAME
wait_for "File:[CUSTOMER"
keys Enter
wait_for "COL :   9 of"
keys -N 32 Right
define_field BALANCE
wait_for "Continue, Next field or Re-enter"
snap field-dialog
keys Enter
wait_for "If this field is to be totalled"
keys Y Enter
wait_for "An array of upto 40 elements"
keys 1 Enter
wait_for "COL :  41 of"
keys Enter
# Lines 4 and 5: the total section.
type_text "@TOTAL"
keys Enter
type_text " Total balance                           "
define_field REPTOT
wait_for "Description:[Report sub-total"
keys Enter
wait_for "Enter width 1-16"
keys 10 Enter
wait_for "Enter no. of decimals"
keys 2 Enter
wait_for "Enter element no. 1 to 40"
keys 1 Enter
wait_for "If this field is to be totalled"
keys Enter
wait_for "LINE:   5 of 100"
snap layout-editor
keys M-h
wait_for "Re-display report"
snap painter-commands
keys Escape
wait_for "Press  Alt & H"
keys C-e
wait_for "Save to report name"
keys Enter
wait_for "Enter at least 1 character"
keys Escape
wait_for "X. End Session"

# ---- The entry stage: the report program BALRPT
keys G
wait_for "PROGRAM DEFINITION"
type_text BALRPT
keys Enter
wait_for "Program does not exist"
type_text "Customer balance report"
keys Enter
keys 4 Enter
wait_for "[4] Report"
keys Enter
wait_for "Enter the primary database"
type_text CUSTOMER
keys Enter
wait_for "Enter a further database"
snap program-entry
keys Enter
wait_for "KEY PATHS OF CUSTOMER"
type_text "By customer number"
keys Enter
wait_for "key path 2"
type_text "By name"
keys Enter
wait_for "key path 3"
keys F9
wait_for "Are your entries correct"
keys Enter

# ---- VOLTRA3: report format, loop, sub-totals, ranges
wait_for "PROGRAM DEFINITION - REPORT FORMATS"
type_text CUSTBAL
keys Enter
wait_for "Enter the name of a printer"
keys Enter
wait_for "Enter the length of the page"
keys Enter
wait_for "Enter the no. of lines to be printed"
keys Enter
wait_for "Enter the width of the paper"
keys Enter
wait_for "Are your entries correct"
snap report-formats
keys Enter
wait_for "REPORT LOOP DETAILS"
type_text CUSTOMER
keys Enter
wait_for "Enter the key path number"
keys 1 Enter
wait_for "STATEMENTS BEFORE LOOP STARTS"
keys Right
type_text "STORE 0 TO NCOUNT"
keys Enter
wait_for "STORE 0 TO NCOUNT"
keys Enter
wait_for "STATEMENTS BEFORE A LOOP RECORD IS PRINTED"
for line in "IF ~BALANCE~ > 0" "   NCOUNT = NCOUNT + 1" "ENDIF"; do
  keys Right
  wait_for "Enter your DBASE/QUORVA DB statement"
  type_text "$line"
  keys Enter
  wait_for "Use → to enter statement"
done
wait_for "ENDIF"
snap report-loops
keys Enter
wait_for "PROGRAM DEFINITION - TOTALS"
for field in REPORT ACCTYPE; do
  keys Right
  wait_for "Enter a field on change of which"
  type_text "$field"
  keys Enter
  wait_for "Enter a description for this sub-total"
  keys Enter
  wait_for "Use → to enter a total"
done
wait_for "Total for Account type"
snap sub-totals
keys Enter
wait_for "Sequence: [By name"
keys Enter
wait_for "PROGRAM DEFINITION - REPORT RANGES"
keys Right
wait_for "Enter a field that the operator will use"
type_text CUSTNO
keys Enter
wait_for "RNG=from/to range"
type_text RNG
keys Enter
wait_for "Enter a descriptive prompt"
type_text "Customer numbers from/to"
keys Enter
wait_for "If required, enter a message"
type_text "Leave both empty for every customer"
keys Enter
wait_for "Use → to enter a range"
snap ranges
keys Enter
wait_for "Sequence: [By name"
keys Enter
wait_for "Program definition BALRPT complete"

# ---- VANDOR: a report program leaves an error file; the menu program is built
keys H
wait_for "Enter a defined program name"
type_text BALRPT
keys Enter
wait_for "To accept displayed entries use ALT + J"
keys M-j
wait_for "Proceed (Y/N)"
keys Enter
wait_for "GENERATION / COMPILATION / LINK ERROR FILES"
snap error-review
keys Right
wait_for "CONTENTS OF FILE BALRPT.GEN"
snap error-file
keys Enter
wait_for "GENERATION / COMPILATION / LINK ERROR FILES"
keys Enter
wait_for "Enter a defined program name"
type_text SALESMNU
keys Enter
wait_for "To accept displayed entries use ALT + J"
snap program-generation
keys M-j
wait_for "Proceed (Y/N)"
keys Enter
if [ -n "$harbour" ]; then
  wait_for "SALESMNU built: run it as ./SALESMNU"
  tm new-window -t tour -c "$disk" "env TERM=tmux-256color LANG=C.UTF-8 ./SALESMNU"
  pane=tour:1
  wait_for "Leave the system"
  snap salesmnu
else
  wait_for "SALESMNU.ERR"
  echo "skipped: salesmnu.svg (QUORVA_HARBOUR is not set: the generated program is not compiled)"
fi

if [ $check -eq 1 ]; then
  [ -f "$source_dir/docs/guide.md" ] || { echo "screenshots: docs/guide.md is missing" >&2; exit 1; }
  missing=0
  for name in $(grep -o 'pictures/[A-Za-z0-9_-]*\.svg' "$source_dir/docs/guide.md" | sort -u); do
    name=${name#pictures/}
    if [ "$name" = salesmnu.svg ] && [ -z "$harbour" ]; then continue; fi
    [ -s "$out/$name" ] || { echo "screenshots: the guide shows $name, which was not made" >&2; missing=1; }
  done
  [ $missing -eq 0 ] || exit 1
  echo "every picture the guide shows was made"
fi
