#!/usr/bin/env bash
# The manual pages format without a warning in groff and lint clean in mandoc.
set -euo pipefail
dir=$1
for tool in groff mandoc; do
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
exit "$status"
