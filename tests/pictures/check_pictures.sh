#!/usr/bin/env bash
# Makes the guide's pictures into a folder of its own and checks that every
# picture docs/guide.md names was made.
set -euo pipefail
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
bash "$(dirname "$0")/../../scripts/screenshots.sh" --check "$out"
