#!/usr/bin/env bash
# The manual pages format without a warning in groff and lint clean in
# mandoc, and fit a terminal of 80 columns, as do the code blocks of the
# README and the documents beside it.
#
#   man_lint_test.sh MAN_DIR [MARKDOWN...]
set -euo pipefail
dir=$1
shift
for tool in groff mandoc man col; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (tools/setup test)" >&2; exit 1; }
done
status=0
for page in "$dir"/korva98.1 "$dir"/korva.cfg.5; do
  out=$( { groff -man -ww -z "$page"; mandoc -T lint "$page"; } 2>&1) || status=1
  if [ -n "$out" ]; then
    echo "$out" >&2
    status=1
  fi
done

# Columns as a terminal shows them: a Japanese character takes two.
export LC_ALL=C.UTF-8
wider_than_80() {
  local where=$1 line
  while IFS= read -r line; do
    if [ "$(printf '%s' "$line" | wc -L)" -gt 80 ]; then
      echo "$where: wider than 80 columns: $line" >&2
      status=1
    fi
  done
}
for page in "$dir"/korva98.1 "$dir"/korva.cfg.5; do
  wider_than_80 "$page (mandoc)" < <(mandoc -T utf8 -O width=80 "$page" | col -bx)
  wider_than_80 "$page (man)" < <(MANWIDTH=80 man -l "$page" 2>/dev/null | col -bx)
done
for page in "$@"; do
  # The performance document's tables are bench/run's output as printed,
  # which is wider.
  [ "$(basename "$page")" = performance.md ] && continue
  # Code blocks: indented lines after an empty line or another code line.
  wider_than_80 "$page" < <(awk '
    /^    / && (previous == "" || code) { code = 1; print; previous = $0; next }
    $0 != "" { code = 0 }
    { previous = $0 }' "$page")
done
exit "$status"
