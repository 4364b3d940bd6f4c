#!/usr/bin/env bash
# The man pages render without a warning and name every command and option
# the programs' --help gives; the bash completion scripts load and complete
# the commands, options and arguments of quorva and tkam.
# Usage: man_and_completion_test.sh SOURCE_DIR BIN_DIR
set -uo pipefail
source_dir=$1 bin_dir=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export LC_ALL=C.UTF-8 MANWIDTH=80

for program in quorva tkam; do
  page="$source_dir/docs/man/$program.1"
  out=$(groff -ww -z -man "$page" 2>&1) || fail "groff cannot format $page"
  [ -z "$out" ] || fail "groff warns on $page: $out"
  out=$(man --warnings -l "$page" 2>&1 >/dev/null) || fail "man cannot render $page"
  [ -z "$out" ] || fail "man warns on $page: $out"
  version=$("$bin_dir/$program" --version | sed -nE "s/^$program //p")
  grep -q "^\.TH .* \"QUORVA $version\"" "$page" || fail "$page does not give the version $version"
  # The page as plain text in long lines, without hyphenation.
  text=$(groff -man -Tascii -rLL=500n -rHY=0 -P-cbou "$page" 2>/dev/null)
  # Every option and command of the usage text is in the page.
  usage=$("$bin_dir/$program" --help 2>&1)
  words=$( (grep -oE -- '(^|[[:space:]|[])--?[a-z][a-z-]*' <<<"$usage" | sed -E 's/^[^-]+//'
    sed -nE "s/^(usage:)? *$program ([a-z]+).*/\\2/p" <<<"$usage") | sort -u)
  [ -n "$words" ] || fail "no options or commands read from $program --help"
  for word in $words; do
    grep -qE -- "(^|[^a-z-])$word([^a-z-]|\$)" <<<"$text" || fail "$program.1 does not name $word"
  done
done

# complete_line SCRIPT WORD... : what the completion registered in SCRIPT
# offers for the last word of the command line WORD..., one a line.
complete_line() {
  local script=$1
  shift
  bash --norc --noprofile -c '
    source "$1" || exit 1
    shift
    function=$(complete -p "$1" | sed -nE "s/.* -F ([^ ]+) .*/\\1/p")
    [ -n "$function" ] || exit 1
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort' bash "$script" "$@"
}

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/disk1" "$folder/disk2"
touch "$folder/DEMO.SY" "$folder/notes"
cd "$folder"
completion="$source_dir/packaging/completion"
while IFS='|' read -r script line expected; do
  # shellcheck disable=SC2086
  got=$(complete_line "$completion/$script" $line "" 2>&1 | paste -sd' ')
  [ "$got" = "$expected" ] || fail "completing '$line' gives '$got', not '$expected'"
done <<'CASES'
quorva|quorva|--help --version init
tkam|tkam|--help --version create dump info load
tkam|tkam create X 10|D U
tkam|tkam create X 10 U|
quorva|quorva init disk1|--demo
quorva|quorva init disk1 --demo|
quorva|quorva init --demo|disk1 disk2
CASES
while IFS='|' read -r script line expected; do
  # shellcheck disable=SC2086
  got=$(complete_line "$completion/$script" $line 2>&1 | paste -sd' ')
  [ "$got" = "$expected" ] || fail "completing '$line' gives '$got', not '$expected'"
done <<'CASES'
quorva|quorva i|init
quorva|quorva --v|--version
quorva|quorva init d|disk1 disk2
quorva|quorva init disk1 -|--demo
tkam|tkam c|create
tkam|tkam dump D|DEMO.SY
tkam|tkam load DEMO.SY n|notes
CASES

[ "$failures" = 0 ] || { echo "$failures failures"; exit 1; }
echo "man pages and completion: all checks passed"
