#!/usr/bin/env bash
# cpack -G DEB builds a package holding the installed files under /usr,
# declaring the libraries the tool needs, that lintian passes with no tag
# beyond the justified ones below; the same sources built again in another
# build directory give the same package, byte for byte.
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$(dirname "$0")/.." && pwd)
command -v lintian >/dev/null || { echo "lintian is missing (tools/setup test)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# pack BUILD DIR: the package of BUILD, made in DIR with SOURCE_DATE_EPOCH
# unset, as by a plain cpack (package/project_config.cmake then takes it
# from the sources).
pack() {
  mkdir "$2"
  (cd "$2" && env -u SOURCE_DATE_EPOCH cpack -G DEB --config "$1/CPackConfig.cmake" >/dev/null)
  ls "$2"/korva98_*.deb
}
deb=$(pack "$build" "$out/first")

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
# libattr and libacl carry a replaced file's attributes and ACL; the C++
# runtime is a dependency only when the tool is not linked with it.
libraries=(libc6 libattr1 libacl1)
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

# Every time in the package, of the ar members and of the files in both of
# its tar archives, is SOURCE_DATE_EPOCH as the sources give it: the last
# commit's time, or without .git the date of NEWS's newest section.
if [ -e "$source/.git" ] && command -v git >/dev/null; then
  epoch=$(git -C "$source" log -1 --format=%ct)
else
  epoch=$(date -u -d "$(sed -n 's/^Changes in [^ ]* (\([0-9-]*\))$/\1/p' "$source/NEWS" | head -1)" +%s)
fi
# The time field of each ar member's header: name (16 bytes), time (12),
# owner, group, mode, size (10) and the end mark, 60 bytes in all; a member
# is padded to an even size.
ar_times() {
  local offset=8 size end
  end=$(stat -c %s "$1")
  while [ "$offset" -lt "$end" ]; do
    dd if="$1" bs=1 skip=$((offset + 16)) count=12 2>/dev/null | tr -d ' '
    echo
    size=$(dd if="$1" bs=1 skip=$((offset + 48)) count=10 2>/dev/null | tr -d ' ')
    offset=$((offset + 60 + size + size % 2))
  done
}
stamp=$(date -u -d "@$epoch" '+%F %T')
times=$( { ar_times "$deb" | while read -r time; do date -u -d "@$time" '+%F %T'; done
           dpkg-deb --ctrl-tarfile "$deb" | tar -tv --full-time --utc | awk '{print $4, $5}'
           dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time --utc | awk '{print $4, $5}'; } |
         sort -u)
[ "$times" = "$stamp" ] ||
  { echo "the package's times are not $stamp (SOURCE_DATE_EPOCH=$epoch):" $times >&2; exit 1; }

# Without .git the newest section of NEWS dates the package, at midnight
# UTC; a SOURCE_DATE_EPOCH given is kept.
mkdir "$out/tarball"
printf '%s\n' "set(CPACK_KORVA_SOURCE_DIR \"$out/tarball\")" \
  "include(\"$source/package/project_config.cmake\")" 'message("$ENV{SOURCE_DATE_EPOCH}")' \
  >"$out/epoch.cmake"
for date in 2026-12-21 1970-01-01 1999-12-31 2000-02-29 2000-03-01 2100-02-28 2100-03-01; do
  printf 'korva98 NEWS\n\nChanges in 9.1 (%s)\n\n  * x\n\nChanges in 9.0 (1990-06-15)\n' "$date" \
    >"$out/tarball/NEWS"
  got=$(env -u SOURCE_DATE_EPOCH cmake -P "$out/epoch.cmake" 2>&1)
  [ "$got" = "$(date -u -d "$date" +%s)" ] ||
    { echo "NEWS of $date gives SOURCE_DATE_EPOCH $got" >&2; exit 1; }
done
got=$(SOURCE_DATE_EPOCH=1234567890 cmake -P "$out/epoch.cmake" 2>&1)
[ "$got" = 1234567890 ] || { echo "a SOURCE_DATE_EPOCH given became $got" >&2; exit 1; }

# No path of the sources or of the build in the package's files.
leaks=$(grep -rlF -e "$source" -e "$build" "$out/root" || true)
[ -z "$leaks" ] || { echo "the package names the sources' or the build's path:" $leaks >&2; exit 1; }

# A second build of what is packaged, configured as this one, in a build
# directory of another path: its package is this one, byte for byte. It
# yields the processors to the tests ctest runs beside it, some of which
# time their runs.
again=$out/elsewhere/korva98-build
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$build/CMakeCache.txt")
settings=()
while IFS= read -r setting; do
  settings+=("-D$setting")
done < <(grep -E '^(CMAKE_BUILD_TYPE|CMAKE_CXX_COMPILER|CMAKE_(CXX|EXE_LINKER)_FLAGS[A-Z_]*|KORVA_[A-Z_]+):(BOOL|STRING|FILEPATH)=' \
           "$build/CMakeCache.txt" | grep -Ev '^KORVA_(TESTS|BENCH):')
{ cmake -S "$source" -B "$again" -G "$generator" "${settings[@]}" -DKORVA_TESTS=OFF -DKORVA_BENCH=OFF &&
    nice -n 10 cmake --build "$again"; } >"$out/again.log" 2>&1 ||
  { cat "$out/again.log" >&2; echo "the second build failed" >&2; exit 1; }
second=$(pack "$again" "$out/second")
if ! cmp "$deb" "$second" >&2; then
  echo "two builds give different packages:" >&2
  dpkg-deb -x "$second" "$out/second/root"
  diff -r "$out/root" "$out/second/root" >&2 || true
  diff <(dpkg-deb -I "$deb") <(dpkg-deb -I "$second") >&2 || true
  exit 1
fi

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
echo "package: ok ($depends; the same from a second build; lintian: ${report:-no tags})"
