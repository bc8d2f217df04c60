#!/usr/bin/env bash
# cpack -G ZIP in the Windows build gives one folder holding exactly
# korva98.exe, stripped and with its version resource, the README, NEWS,
# LICENSE, the example's files and the manual pages as plain text.
#   tests/windows_package_test.sh BUILD_DIR VERSION OBJDUMP
set -euo pipefail
build=$1
version=$2
objdump=$3
source=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && cpack -G ZIP --config "$build/CPackConfig.cmake" >/dev/null)
folder=korva98-$version-win64
zip=$out/$folder.zip
[ -f "$zip" ] || { echo "no $folder.zip:" $(ls "$out") >&2; exit 1; }
mkdir "$out/unpacked"
(cd "$out/unpacked" && cmake -E tar xf "$zip")

expected=(
  "$folder/LICENSE"
  "$folder/NEWS"
  "$folder/README.md"
  "$folder/example/MAIL.TXT"
  "$folder/example/korva.cfg"
  "$folder/korva.cfg.5.txt"
  "$folder/korva98.1.txt"
  "$folder/korva98.exe"
)
actual=$(cd "$out/unpacked" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$actual" != "$(printf '%s\n' "${expected[@]}")" ]; then
  echo "the zip's files differ:" >&2
  diff <(printf '%s\n' "${expected[@]}") <(echo "$actual") >&2 || true
  exit 1
fi
dir=$out/unpacked/$folder
for file in README.md NEWS LICENSE example/MAIL.TXT example/korva.cfg; do
  cmp "$source/$file" "$dir/$file" || { echo "$file differs from the sources" >&2; exit 1; }
done

exe=$dir/korva98.exe
# Stripped: no symbol table, no debug sections.
"$objdump" -t "$exe" | grep -qx 'no symbols' || { echo "korva98.exe has symbols" >&2; exit 1; }
debug=$("$objdump" -h "$exe" | grep -o '\.debug_[a-z]*' || true)
[ -z "$debug" ] || { echo "korva98.exe has debug sections:" $debug >&2; exit 1; }
# A version resource (type 16) whose strings give the project's version.
"$objdump" -p "$exe" | grep -q 'Entry: ID: 0x000010,' ||
  { echo "korva98.exe has no version resource" >&2; exit 1; }
strings=$(strings -el "$exe")
for key in FileVersion ProductVersion; do
  grep -A1 -x "$key" <<<"$strings" | tail -1 | grep -qx "$version" ||
    { echo "korva98.exe: $key is not $version" >&2; exit 1; }
done
grep -qx korva98.exe <<<"$strings" || { echo "korva98.exe: no OriginalFilename" >&2; exit 1; }

# The manual pages as plain text: the page's sections, no overstrike or
# other control byte but the line end.
for page in korva98.1 korva.cfg.5; do
  text=$dir/$page.txt
  grep -qx 'NAME' "$text" && grep -qx 'DESCRIPTION' "$text" ||
    { echo "$page.txt lacks the page's sections" >&2; exit 1; }
  ! LC_ALL=C grep -q '[[:cntrl:]]' "$text" || { echo "$page.txt has control bytes" >&2; exit 1; }
done
echo "windows package: ok"
