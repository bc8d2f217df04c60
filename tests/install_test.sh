#!/usr/bin/env bash
# cmake --install --strip into a scratch prefix puts exactly the tool,
# stripped, its compressed manual pages and its documentation in their
# places.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" --strip >/dev/null

expected=(
  bin/korva98
  share/doc/korva98/LICENSE
  share/doc/korva98/NEWS
  share/doc/korva98/README.md
  share/doc/korva98/example/MAIL.TXT
  share/doc/korva98/example/korva.cfg
  share/doc/korva98/example/try.sh
  share/locale/ja/LC_MESSAGES/korva98.mo
  share/man/man1/korva98.1.gz
  share/man/man5/korva.cfg.5.gz
)
actual=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(printf '%s\n' "${expected[@]}")" ]; then
  echo "installed files differ:" >&2
  diff <(printf '%s\n' "${expected[@]}") <(echo "$actual") >&2 || true
  exit 1
fi

[ -x "$prefix/bin/korva98" ] || { echo "bin/korva98 is not executable" >&2; exit 1; }
# Documentation is not executable, the example's script included.
executable=$(find "$prefix/share" -type f -perm /111)
[ -z "$executable" ] || { echo "executable documentation: $executable" >&2; exit 1; }
"$prefix/bin/korva98" --version | grep -q '^korva98 ' || { echo "--version fails" >&2; exit 1; }
# Installed anywhere, the program finds its Japanese catalogue beside it
# (share/locale of its prefix), with no variable pointing there; the C
# locale gets English.
if locale -a 2>/dev/null | grep -qix 'ja_JP.utf-\?8'; then
  japanese=$(env -u LANGUAGE LC_ALL=ja_JP.UTF-8 "$prefix/bin/korva98" --x 2>&1 >/dev/null || true)
  [ "$japanese" = "korva98: --x: $(printf '\344\270\215\346\230\216\343\201\252\343\202\252\343\203\227\343\202\267\343\203\247\343\203\263\343\201\247\343\201\231')" ] ||
    { echo "no Japanese from the installed catalogue: $japanese" >&2; exit 1; }
fi
english=$(env -u LANGUAGE LC_ALL=C "$prefix/bin/korva98" --x 2>&1 >/dev/null || true)
[ "$english" = "korva98: --x: Unknown option." ] || { echo "not English in C: $english" >&2; exit 1; }
# Stripped of symbols, debug information and the compilers' .comment.
sections=$(readelf -S -W "$prefix/bin/korva98" | grep -o -E '\.(symtab|debug_[a-z]+|comment)' || true)
[ -z "$sections" ] || { echo "bin/korva98 is not stripped:" $sections >&2; exit 1; }
# The manual pages are gzip files that name no file and no time (gzip -n).
for page in "$prefix"/share/man/man*/*.gz; do
  header=$(od -An -tx1 -N8 "$page" | tr -d ' ')
  [ "$header" = 1f8b080000000000 ] || { echo "$page: not gzip -n ($header)" >&2; exit 1; }
done
# The installed example finds the installed tool on the PATH.
PATH="$prefix/bin:$PATH" bash "$prefix/share/doc/korva98/example/try.sh" >/dev/null
# man finds both pages under the prefix.
for page in 1/korva98 5/korva.cfg; do
  MANPATH="$prefix/share/man" man -w "${page#*/}" | grep -q "$prefix" ||
    { echo "man does not find ${page#*/}" >&2; exit 1; }
done
echo "install: ok"
