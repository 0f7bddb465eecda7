#!/usr/bin/env bash
# Builds the Debian package from the build folder with CPack and checks it:
# its name, its control fields, its file list (dpkg-deb -c) and lintian,
# which must report no errors.
#   debian_package_test.sh BUILD_DIR
# Exit 77 (skipped) when a packaging tool is missing.
set -euo pipefail
build=$1
id=io.github.morvisk.Morvisk
for tool in cpack dpkg-deb dpkg-shlibdeps lintian; do
  command -v "$tool" >/dev/null || { echo "skipped: needs $tool"; exit 77; }
done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) ||
  { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$scratch/out/morvisk_${version}_amd64.deb
[[ -f $deb ]] || fail "no $deb; made: $(ls "$scratch/out")"

echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == morvisk ]] || fail "Package: $(field Package)"
[[ $(field Section) == games ]] || fail "Section: $(field Section)"
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libvorbisfile3 libmpg123-0 libc6 libstdc++6; do
  field Depends | tr ',' '\n' | awk '{print $1}' | grep -qxF "$lib" ||
    fail "Depends lacks $lib: $(field Depends)"
done
[[ $(field Description | wc -l) -gt 3 ]] || fail "a one-line description"

echo "== file list"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$scratch/files"
for f in /usr/games/morvisk /usr/share/games/morvisk/data/fmf/hardest.fmf \
         /usr/share/games/morvisk/data/music/main_bgm.ogg \
         /usr/share/applications/$id.desktop /usr/share/metainfo/$id.metainfo.xml \
         /usr/share/icons/hicolor/16x16/apps/$id.png /usr/share/icons/hicolor/256x256/apps/$id.png \
         /usr/share/man/man6/morvisk.6.gz /usr/share/doc/morvisk/copyright \
         /usr/share/doc/morvisk/changelog.gz /usr/share/doc/morvisk/README.md; do
  grep -qx "$f" "$scratch/files" || fail "the package lacks $f"
done
if grep -E '^/usr/(bin|lib|include)/' "$scratch/files"; then
  fail "the package carries developer files"
fi
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $1 != "-rw-r--r--" && $1 != "-rwxr-xr-x"' |
  grep . && fail "files with unusual permissions"

echo "== lintian"
# Tags kept on purpose are listed in the README ("Install").
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || true
cat "$scratch/lintian.txt"
if grep -q '^E:' "$scratch/lintian.txt"; then
  fail "lintian reports errors"
fi
echo "ok"
