#!/usr/bin/env bash
# Runs korva98 on a scratch copy of the bundled example and shows the
# message file before and after. The tool rewrites its message file, so the
# example itself is never touched.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The tool: $KORVA98, else the build beside the sources, else the one on the PATH.
exe=${KORVA98:-$here/../build/release/korva98}
[ -x "$exe" ] || exe=$(command -v korva98) || { echo "korva98 not found: build it or install it" >&2; exit 1; }
exe=$(realpath "$exe")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$here/korva.cfg" "$here/MAIL.TXT" "$scratch/"
show() { iconv -f CP932 -t UTF-8 | tr -d '\r'; }
echo "== MAIL.TXT before =="
show < "$scratch/MAIL.TXT"
echo "== korva98 20 MAIL.TXT =="
status=0
(cd "$scratch" && "$exe" 20 MAIL.TXT) | show || status=$?
echo "== MAIL.TXT after =="
show < "$scratch/MAIL.TXT"
exit "$status"
