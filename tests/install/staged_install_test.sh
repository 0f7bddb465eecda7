#!/usr/bin/env bash
# Installs the game into a staging DESTDIR and checks it as a player's
# machine would see it: the files in their places, the desktop entry, the
# metadata and the manual page valid, and the installed game run from an
# unrelated empty folder keeping its save in the player's data folder.
#   staged_install_test.sh BUILD_DIR
# Exit 77 (skipped) when a checking tool is missing.
set -euo pipefail
build=$1
id=io.github.morvisk.Morvisk
for tool in desktop-file-validate appstreamcli man Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: needs $tool"; exit 77; }
done

scratch=$(mktemp -d)
xvfb_pid=
game_pid=
cleanup() {
  [[ -n $game_pid ]] && kill -KILL "$game_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
  { cat "$scratch/install.log"; fail "cmake --install"; }
root=$stage/usr

echo "== the files in their places"
for f in games/morvisk share/games/morvisk/data/fmf/easy.fmf \
         share/games/morvisk/data/graphic/icon.bmp \
         share/games/morvisk/data/font/DotGothic16-Regular.ttf \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/man/man6/morvisk.6.gz share/doc/morvisk/README.md share/doc/morvisk/copyright; do
  [[ -f $root/$f ]] || fail "missing $f"
done
for size in 16 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x${size}/apps/$id.png
  file "$icon" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "icon $size: $(file "$icon")"
done
[[ ! -e $root/bin ]] || fail "developer tools installed without MORVISK_INSTALL_TOOLS: $(ls "$root/bin")"

echo "== desktop entry, metadata, manual page"
desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate"
# man -l with warnings on: every complaint of groff goes to stderr.
MANWIDTH=80 man --warnings -l "$root/share/man/man6/morvisk.6.gz" >"$scratch/man.txt" \
  2>"$scratch/man.err" || fail "man -l"
[[ ! -s $scratch/man.err ]] || { cat "$scratch/man.err"; fail "the manual page has warnings"; }
grep -q 'MORVISK_SAVE_DIR' "$scratch/man.txt" || fail "the manual page lacks the environment"

echo "== the installed game's command line"
game=$root/games/morvisk
"$game" --version | grep -qx 'morvisk [0-9.]*' || fail "--version"
"$game" --help | grep -q -- '--help' || fail "--help"
set +e
"$game" --no-such-option 2>"$scratch/bad.err"
status=$?
set -e
[[ $status == 2 ]] || fail "an unknown option exits $status, not 2"
[[ $(wc -l <"$scratch/bad.err") == 1 ]] || fail "an unknown option: $(cat "$scratch/bad.err")"

echo "== the installed game from an empty folder"
home=$scratch/home
work=$scratch/work
mkdir -p "$home" "$work"
# -noreset: left to itself Xvfb starts over whenever its last client leaves
# (each xdotool search below), and a game connecting just then is refused.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $scratch/display ]] && break; sleep 0.1; done
[[ -s $scratch/display ]] || fail "Xvfb did not start"
display=:$(head -n1 "$scratch/display")

(cd "$work" && exec env -u XDG_DATA_HOME -u MORVISK_DATA_DIR -u MORVISK_SAVE_DIR \
   -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER HOME="$home" XDG_CONFIG_HOME="$home/.config" \
   XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" \
   XDG_RUNTIME_DIR="$scratch/runtime" DISPLAY="$display" SDL_AUDIODRIVER=dummy \
   SDL_RENDER_DRIVER=software ASAN_OPTIONS=detect_leaks=0 "$game" 2>"$scratch/game.err") &
game_pid=$!
window=
for _ in $(seq 600); do
  window=$(DISPLAY=$display xdotool search --name '^Morvisk$' 2>/dev/null | head -n1) || true
  [[ -n $window ]] && break
  kill -0 "$game_pid" 2>/dev/null || break
  sleep 0.1
done
[[ -n $window ]] || { cat "$scratch/game.err"; fail "no window titled Morvisk"; }
kill -TERM "$game_pid"
set +e
wait "$game_pid"
status=$?
set -e
game_pid=
[[ $status == 0 ]] || { cat "$scratch/game.err"; fail "SIGTERM: exit $status, not 0"; }
save=$home/.local/share/morvisk/save/save.dat
[[ -f $save && $(stat -c %s "$save") == 40 ]] || fail "no 40-byte save at $save"
[[ -z $(ls -A "$work") ]] || fail "the working folder got: $(ls -A "$work")"
echo "ok"
