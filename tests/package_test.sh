#!/usr/bin/env bash
# cpack -G DEB builds a package holding the installed files under /usr,
# declaring the libraries the tool needs, that lintian passes with no tag
# beyond the justified ones below.
set -euo pipefail
build=$1
source=$(cd "$(dirname "$0")/.." && pwd)
command -v lintian >/dev/null || { echo "lintian is missing (tools/setup test)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$out"/korva98_*.deb)

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/korva98 ./usr/share/man/man1/korva98.1.gz ./usr/share/man/man5/korva.cfg.5.gz \
            ./usr/share/doc/korva98/README.md ./usr/share/doc/korva98/NEWS \
            ./usr/share/doc/korva98/copyright ./usr/share/doc/korva98/changelog.gz \
            ./usr/share/doc/korva98/example/korva.cfg ./usr/share/doc/korva98/example/MAIL.TXT \
            ./usr/share/doc/korva98/example/try.sh; do
  grep -qx "$file" <<<"$contents" || { echo "missing from the package: $file" >&2; exit 1; }
done
# The copyright file holds the licence; a second copy is one too many.
! grep -qx ./usr/share/doc/korva98/LICENSE <<<"$contents" ||
  { echo "the package holds LICENSE beside copyright" >&2; exit 1; }

depends=$(dpkg-deb -f "$deb" Depends)
# The C++ runtime is a dependency only when the tool is not linked with it.
libraries=(libc6)
needed=$(readelf -d "$build/korva98" | grep NEEDED || true)
grep -q 'libstdc++' <<<"$needed" && libraries+=(libstdc++6)
grep -q 'libgcc_s' <<<"$needed" && libraries+=(libgcc-s1)
for library in "${libraries[@]}"; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends" >&2; exit 1; }
done

# The copyright file and the changelog are made from LICENSE and NEWS: the
# licence text whole, the changelog for this version with NEWS's entries.
dpkg-deb -x "$deb" "$out/root"
doc=$out/root/usr/share/doc/korva98
version=$(dpkg-deb -f "$deb" Version)
diff <(sed -n '/^Copyright (c)/,$p' "$source/LICENSE" | tail -n +2 | sed '/./,$!d') \
     <(sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//') >&2 ||
  { echo "copyright does not hold the licence text of LICENSE" >&2; exit 1; }
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$doc/copyright" ||
  { echo "copyright lacks the notice of LICENSE" >&2; exit 1; }
zcat "$doc/changelog.gz" | head -1 | grep -qx "korva98 ($version) unstable; urgency=medium" ||
  { echo "changelog.gz does not start with version $version" >&2; exit 1; }
diff <(sed -n "/^Changes in $version /,/^Changes in /p" "$source/NEWS" | grep '^  ') \
     <(zcat "$doc/changelog.gz" | grep '^  ') >&2 ||
  { echo "changelog.gz does not hold NEWS's entries for $version" >&2; exit 1; }

# lintian at its strictest. Every tag it may still give is listed here with
# the reason it is accepted; any other tag fails. None is accepted today.
allowed=(
)
report=$(lintian -I -E --pedantic --fail-on none "$deb" 2>"$out/lintian.err") ||
  { cat "$out/lintian.err" >&2; echo "lintian failed" >&2; exit 1; }
unexpected=()
while read -r line; do
  [ -n "$line" ] || continue
  tag=$(awk '{print $3}' <<<"$line")
  printf '%s\n' "${allowed[@]}" | grep -qx -- "$tag" || unexpected+=("$line")
done <<<"$report"
if [ ${#unexpected[@]} -gt 0 ]; then
  echo "lintian tags not accepted:" >&2
  printf '  %s\n' "${unexpected[@]}" >&2
  exit 1
fi
echo "package: ok ($depends; lintian: ${report:-no tags})"
