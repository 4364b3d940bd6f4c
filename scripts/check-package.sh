#!/usr/bin/env bash
# The Debian package, tried as a user gets it: built by CPack from a build
# folder (default: build), unpacked into a temporary root, a demo disk laid
# out there by the unpacked quorva and a session started on it in tmux as
# far as VANDOR's PROGRAM GENERATION screen, then left through the main
# menu; lintian must report no error on the package.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
deadline=30 # seconds to wait for each screen

rm -rf "$build/package"
if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1; then
  cat "$build/cpack.log"; echo "the package could not be built"; exit 1
fi
deb=$(echo "$build"/package/quorva_*.deb)
[ -f "$deb" ] || { echo "no package in $build/package"; exit 1; }
echo "package: $deb"

root=$(mktemp -d)
socket="quorva-package-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT
dpkg-deb -x "$deb" "$root"

missing=0
for f in usr/bin/quorva usr/bin/tkam \
  usr/lib/quorva/{VESKAR,VOLTRA3,VANDOR,VOLTRA,VOLTRA1,VOLTRA2,VOSTIL,VIMBRA,kestrun} \
  usr/share/quorva/data/{FD01,FD01A,TABLE.KYS,SCREEN.KYS,RESERVED.txt} usr/share/quorva/demo/disk.txt \
  usr/share/quorva/prg/{menu_c.prg,menu_f.prg} usr/share/man/man1/{quorva.1.gz,tkam.1.gz} \
  usr/share/bash-completion/completions/{quorva,tkam} usr/share/doc/quorva/{copyright,changelog.gz}; do
  [ -e "$root/$f" ] || { echo "the package lacks /$f"; missing=1; }
done
[ "$missing" = 0 ] || exit 1
[ "$(readlink "$root/usr/lib/quorva/VOLTRA1")" = VOLTRA ] || { echo "VOLTRA1 is no link to VOLTRA"; exit 1; }

# The disk from the unpacked installation alone: no folders named by the
# environment, and a current folder outside the source tree.
disk="$root/disk"
(cd "$root" && env -u QUORVA_DATA_DIR -u QUORVA_DEMO_DIR usr/bin/quorva init "$disk" --demo)
for f in FD01 TABLE.KYS SCREEN.KYS FD01A RESERVED DEMO.SY SALESMNU.PD CUSTLIST.RL; do
  [ -e "$disk/$f" ] || { echo "quorva init --demo did not lay out $f"; exit 1; }
done

screen() { tmux -L "$socket" capture-pane -p -t quorva 2>/dev/null || true; }
wait_for() {
  local text=$1 end=$((SECONDS + deadline))
  until screen | grep -qF -- "$text"; do
    if ((SECONDS >= end)); then
      echo "no \"$text\" on the screen within $deadline s; the screen:"; screen; exit 1
    fi
    sleep 0.1
  done
}
tmux -L "$socket" -f /dev/null start-server \; set-option -g remain-on-exit on \; \
  new-session -d -s quorva -x 80 -y 25 -c "$disk" \
  "env -u QUORVA_CHAIN TERM=tmux-256color LANG=C.UTF-8 '$root/usr/bin/quorva'"
wait_for "PROGRAM GENERATION"
# The generator that runs is the unpacked one.
for exe in /proc/[0-9]*/exe; do readlink "$exe" 2>/dev/null || true; done \
  | grep -qxF "$root/usr/lib/quorva/VANDOR" \
  || { echo "the session does not run $root/usr/lib/quorva/VANDOR"; exit 1; }
tmux -L "$socket" send-keys -t quorva Escape
wait_for "End Session"
tmux -L "$socket" send-keys -t quorva X
# tmux marks the pane dead when its terminal closes, and learns the exit
# status (or the signal) a moment later, when it reaps the program.
end=$((SECONDS + deadline))
ending=""
until [ -n "$ending" ]; do
  ((SECONDS < end)) || { echo "the session did not end after X; the screen:"; screen; exit 1; }
  sleep 0.1
  ending=$(tmux -L "$socket" list-panes -t quorva -F '#{pane_dead_status}#{?pane_dead_signal,signal #{pane_dead_signal},}')
done
[ "$ending" = 0 ] || { echo "the session ended with status $ending"; screen; exit 1; }
echo "a demo disk from the unpacked package ran a session to PROGRAM GENERATION and back"

# lintian fails on an error; the warnings and notes are shown.
lintian --fail-on error "$deb"
echo "lintian: no error"
