#!/usr/bin/env bash
# What the game costs a player's machine, measured beside the floor (a bare
# SDL program that shows 60 frames a second and does nothing else), in one
# run on the same machine:
#
#   bash bench/realtime.sh [BUILD_DIR]        (default: build)
#
# - a 640 x 480 window on its own Xvfb (1024 x 768): CPU of the title screen
#   and of a stage, from /proc (utime + stime over the measured seconds);
#   peak memory (VmHWM); the first frame and the title (every asset loaded)
#   after exec; the length of every 60-frame cycle;
# - full screen on a 1920 x 1080 Xvfb (no GPU): CPU of the title screen,
#   beside the floor doubling its frame into the window surface;
# - headless: the hardest play-through, every frame drawn, in passes per CPU
#   second, and its peak memory;
# - then morvisk-bench's presenting and stage-frame cases.
#
# Present times come from MORVISK_FRAME_LOG=FILE, which the game and the
# floor both honour (one line per present: wall-clock microseconds and the
# loads still pending). The game runs with SDL's dummy audio driver, so its
# mixer and music streaming run as they would with a sound card.
# Needs Xvfb, xdotool, a C compiler and the SDL2 headers; takes about two
# minutes. MORVISK_BENCH_SECONDS sets the measured seconds (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${MORVISK_BENCH_SECONDS:-10}
hz=$(getconf CLK_TCK)
for tool in Xvfb xdotool cc pkg-config; do
  command -v "$tool" >/dev/null || { echo "realtime.sh needs $tool" >&2; exit 2; }
done
[ -x "$build/game/morvisk" ] || { echo "no $build/game/morvisk: build first" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# ---- helpers -----------------------------------------------------------------
now_us() { date +%s%6N; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hwm_kb() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }

# Starts an Xvfb of the given size and sets display to its name (not in a
# subshell, so that its pid is kept for the clean-up).
start_xvfb() {
  local fifo="$work/display.$1"
  mkfifo "$fifo"
  # -noreset: Xvfb would start over each time its last client (an xdotool
  # call) leaves, refusing whoever connects meanwhile.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  pids+=($!)
  local number
  read -r number <"$fifo"
  display=":$number"
}

# Waits until the frame log has a line whose loads are all done; 0 if so.
wait_title() {
  local log=$1
  for _ in $(seq 200); do
    if [ -s "$log" ] && awk '$2 == 0 {found = 1} END {exit !found}' "$log"; then return 0; fi
    sleep 0.1
  done
  return 1
}

# CPU % of one core that process $1 spends over $seconds seconds.
cpu_percent() {
  local before after
  before=$(cpu_ticks "$1")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.1f", 100 * t / hz / s}'
}

# The 60-frame cycles (present of frame 60k to present of frame 60(k+1),
# as the pacing counts them from the first frame) that lie between
# wall-clock microseconds $2 and $3: "shortest-longest (in/all within
# 1000 +- 2 ms)".
cycles() {
  awk -v from="$2" -v to="$3" '{t[n++] = $1}
    END {min = 1e18; max = 0; all = 0; good = 0
         for (i = 60; i < n; i += 60) {
           if (t[i - 60] < from || t[i] > to) continue
           d = (t[i] - t[i - 60]) / 1000; all++
           if (d >= 998 && d <= 1002) good++
           if (d < min) min = d; if (d > max) max = d}
         if (all == 0) print "-"; else printf "%.1f-%.1f (%d/%d)", min, max, good, all}' "$1"
}

press() {  # press DISPLAY WINDOW KEY...
  local display=$1 window=$2
  shift 2
  DISPLAY=$display xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
  DISPLAY=$display xdotool keydown "$@"
  sleep 0.15
  DISPLAY=$display xdotool keyup "$@"
}

find_window() {  # find_window DISPLAY NAME
  for _ in $(seq 100); do
    local id
    id=$(DISPLAY=$1 xdotool search --name "^$2\$" 2>/dev/null | head -n 1) || true
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

# ---- the floor and a fresh game folder ------------------------------------
# shellcheck disable=SC2046
cc -O2 -o "$work/floor" bench/floor/floor.c $(pkg-config --cflags --libs sdl2)
cp -r "$build/game" "$work/game"
rm -rf "$work/game/save"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
mkdir -p "$HOME"

run_game() {  # run_game DISPLAY LOG: starts the game, sets game_pid and game_start
  game_start=$(now_us)
  (cd "$work/game" && DISPLAY=$1 MORVISK_FRAME_LOG=$2 SDL_AUDIODRIVER=dummy \
     exec ./morvisk >"$work/game.out" 2>&1) &
  game_pid=$!
  pids+=("$game_pid")
}

run_floor() {  # run_floor DISPLAY LOG [--double]: sets floor_pid and floor_start
  floor_start=$(now_us)
  DISPLAY=$1 MORVISK_FRAME_LOG=$2 "$work/floor" "${@:3}" &
  floor_pid=$!
  pids+=("$floor_pid")
}

stop() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# ---- a 640 x 480 window -------------------------------------------------------
start_xvfb 1024x768

run_floor "$display" "$work/floor.log"
sleep 2
floor_from=$(now_us)
floor_cpu=$(cpu_percent "$floor_pid")
floor_cycles=$(cycles "$work/floor.log" "$floor_from" "$(now_us)")
floor_hwm=$(hwm_kb "$floor_pid")
floor_first_ms=$(awk -v s="$floor_start" 'NR == 1 {printf "%d", ($1 - s) / 1000}' "$work/floor.log")
stop "$floor_pid"

run_game "$display" "$work/game.log"
wait_title "$work/game.log" || { echo "the game showed no title:"; cat "$work/game.out"; exit 1; }
first_ms=$(awk -v s="$game_start" 'NR == 1 {printf "%d", ($1 - s) / 1000}' "$work/game.log")
title_ms=$(awk -v s="$game_start" '$2 == 0 {printf "%d", ($1 - s) / 1000; exit}' "$work/game.log")
# A first start (no save file) shows the controls card over the title and
# holds the game until a key: F2 puts it away and does nothing else.
window=$(find_window "$display" Morvisk)
press "$display" "$window" F2
sleep 1
title_from=$(now_us)
title_cpu=$(cpu_percent "$game_pid")
title_cycles=$(cycles "$work/game.log" "$title_from" "$(now_us)")

# Title -> the opening (watched to its end on a first run) -> hardest level.
press "$display" "$window" space
sleep 9
press "$display" "$window" d
sleep 0.5
stage_from=$(now_us)
stage_cpu=$(cpu_percent "$game_pid")
stage_cycles=$(cycles "$work/game.log" "$stage_from" "$(now_us)")
game_hwm=$(hwm_kb "$game_pid")
stop "$game_pid"

# ---- full screen, 1920 x 1080 -----------------------------------------------
start_xvfb 1920x1080
run_floor "$display" "$work/floor-full.log" --double
sleep 2
floor_full_from=$(now_us)
floor_full_cpu=$(cpu_percent "$floor_pid")
floor_full_cycles=$(cycles "$work/floor-full.log" "$floor_full_from" "$(now_us)")
stop "$floor_pid"

rm -rf "$work/game/save"
run_game "$display" "$work/game-full.log"
wait_title "$work/game-full.log" || { echo "no title in full screen"; exit 1; }
window=$(find_window "$display" Morvisk)
press "$display" "$window" F2
press "$display" "$window" alt+Return
sleep 2
full_from=$(now_us)
full_cpu=$(cpu_percent "$game_pid")
full_cycles=$(cycles "$work/game-full.log" "$full_from" "$(now_us)")
stop "$game_pid"

# ---- headless -------------------------------------------------------------------
replay=$PWD/tests/levels/replays/hardest.replay
read -r user sys peak < <(cd "$work/game" && /usr/bin/time -f '%U %S %M' \
  ./morvisk-replay "$replay" --trace "$work/trace.tsv" 2>&1 >/dev/null | tail -n 1)
passes=$(($(wc -l <"$work/trace.tsv") - 1))
rate=$(awk -v p="$passes" -v u="$user" -v s="$sys" 'BEGIN {printf "%d", p / (u + s)}')

# ---- the table ------------------------------------------------------------------
mb() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }
verdict() { awk -v v="$1" -v op="$2" -v goal="$3" \
  'BEGIN {ok = op == "<=" ? v + 0 <= goal + 0 : v + 0 >= goal + 0; print ok ? "met" : "NOT MET"}'; }
cycle_verdict() { awk -v r="$1" 'BEGIN {if (!match(r, /\(([0-9]+)\/([0-9]+)\)/)) {print "NOT MET"; exit}
  split(substr(r, RSTART + 1, RLENGTH - 2), p, "/"); print p[1] == p[2] ? "met" : "NOT MET"}'; }

echo
echo "Measured on $(nproc) cores, $(awk -F': ' '/model name/ {print $2; exit}' /proc/cpuinfo)"
echo "game and floor measured one after the other in this run, ${seconds} s each;"
echo "load average now: $(cut -d' ' -f1-3 /proc/loadavg) (other work on the machine slows both)"
echo "cycles: shortest-longest (how many of the measured 60-frame cycles lie within 1000 +- 2 ms)"
echo
printf '| %-44s | %-24s | %-24s | %-10s | %-7s |\n' what Morvisk floor goal verdict
printf '|%s|%s|%s|%s|%s|\n' "$(printf -- '-%.0s' {1..46})" "$(printf -- '-%.0s' {1..26})" \
  "$(printf -- '-%.0s' {1..26})" "$(printf -- '-%.0s' {1..12})" "$(printf -- '-%.0s' {1..9})"
row() { printf '| %-44s | %-24s | %-24s | %-10s | %-7s |\n' "$@"; }
row "CPU, % of one core, title, 640x480" "$title_cpu" "$floor_cpu" "<= 3" "$(verdict "$title_cpu" '<=' 3)"
row "CPU, % of one core, stage, 640x480" "$stage_cpu" "$floor_cpu" "<= 3" "$(verdict "$stage_cpu" '<=' 3)"
row "peak memory (VmHWM), MB" "$(mb "$game_hwm")" "$(mb "$floor_hwm")" "<= 40" \
  "$(verdict "$(mb "$game_hwm")" '<=' 40)"
row "first frame after exec, ms" "$first_ms" "$floor_first_ms" "<= 150" "$(verdict "$first_ms" '<=' 150)"
row "title (every asset loaded) after exec, ms" "$title_ms" "-" "<= 400" "$(verdict "$title_ms" '<=' 400)"
row "60-frame cycles, title, ms" "$title_cycles" "$floor_cycles" "1000 +- 2" \
  "$(cycle_verdict "$title_cycles")"
row "60-frame cycles, stage, ms" "$stage_cycles" "$floor_cycles" "1000 +- 2" \
  "$(cycle_verdict "$stage_cycles")"
row "CPU, % of one core, full screen 1920x1080" "$full_cpu" "$floor_full_cpu" "<= 8" \
  "$(verdict "$full_cpu" '<=' 8)"
row "60-frame cycles, full screen, ms" "$full_cycles" "$floor_full_cycles" "1000 +- 2" \
  "$(cycle_verdict "$full_cycles")"
row "headless hardest, passes per CPU second" "$rate" "-" ">= 5000" "$(verdict "$rate" '>=' 5000)"
row "headless hardest, peak memory, MB" "$(mb "$peak")" "-" "<= 40" "$(verdict "$(mb "$peak")" '<=' 40)"
echo "(headless: $passes passes in $(awk -v u="$user" -v s="$sys" 'BEGIN {print u + s}') CPU s)"

if [ -x "$build/bench/morvisk-bench" ]; then
  echo
  (cd "$build/bench" && ./morvisk-bench --benchmark_filter='ScaleFrame|GameStageFrame' 2>/dev/null)
fi
