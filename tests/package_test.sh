#!/usr/bin/env bash
# cpack -G DEB builds a package holding the installed files under /usr and
# declaring the libraries the tool needs.
set -euo pipefail
build=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null)
deb=$(ls "$out"/korva98_*.deb)

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/korva98 ./usr/share/man/man1/korva98.1 ./usr/share/man/man5/korva.cfg.5 \
            ./usr/share/doc/korva98/README.md ./usr/share/doc/korva98/LICENSE \
            ./usr/share/doc/korva98/example/korva.cfg ./usr/share/doc/korva98/example/MAIL.TXT; do
  grep -qx "$file" <<<"$contents" || { echo "missing from the package: $file" >&2; exit 1; }
done

depends=$(dpkg-deb -f "$deb" Depends)
# The C++ runtime is a dependency only when the tool is not linked with it.
libraries=(libc6)
needed=$(readelf -d "$build/korva98" | grep NEEDED || true)
grep -q 'libstdc++' <<<"$needed" && libraries+=(libstdc++6)
grep -q 'libgcc_s' <<<"$needed" && libraries+=(libgcc-s1)
for library in "${libraries[@]}"; do
  grep -q "$library" <<<"$depends" || { echo "Depends lacks $library: $depends" >&2; exit 1; }
done
echo "package: ok ($depends)"
