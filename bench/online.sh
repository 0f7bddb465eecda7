#!/usr/bin/env bash
# Online play over a slow link: two headless runners play the easy level's
# stored play-through at the game's own 60 frames a second (--paced), its
# keys split between host and guest, over a loopback that delays every
# packet. For each added round trip it prints the input delay the host
# chose, the frames each side held waiting for the other's keys (all of
# them, those held longer than a frame, which a player sees as a stutter,
# and the milliseconds held per second) and how long the play-through took.
#
#   bash bench/online.sh [BUILD_DIR]     (default: build)
#
# The delay: as root, with iproute2's tc and the netem qdisc, the loopback
# of a network namespace of its own (nothing else on the machine is
# slowed); otherwise bench/udp_delay_relay.py between the guest and the host,
# which holds each packet for half the round trip (needs python3).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runner=$PWD/$build/game/morvisk-replay
relay=$PWD/bench/udp_delay_relay.py
replay=$PWD/tests/levels/replays/easy.replay
[[ -x "$runner" ]] || { echo "build first: $runner is missing" >&2; exit 2; }

work=$(mktemp -d)
ns=morvisk-bench-$$
port=$((20000 + $$ % 20000))
relay_pid=
run_in() { "$@"; }
cleanup() {
  [[ -z $relay_pid ]] || kill "$relay_pid" 2>/dev/null || true
  [[ $(id -u) -ne 0 ]] || ip netns del "$ns" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

link=relay
if [[ $(id -u) -eq 0 ]] && ip netns add "$ns" 2>/dev/null; then
  ip -n "$ns" link set lo up
  if ip netns exec "$ns" tc qdisc replace dev lo root netem delay 0ms 2>/dev/null; then
    link=netem
    run_in() { ip netns exec "$ns" "$@"; }
  fi
fi
echo "delayed by: $link"

keep() {  # the replay with only the named keys
  awk -v keep=" $1 " '/^#/ || NF == 0 { print; next }
    { line = $1; for (i = 2; i <= NF; i++) if ($i == "quit" || index(keep, " " $i " ")) line = line " " $i; print line }' "$replay"
}
for side in host guest; do
  mkdir -p "$work/$side"
  ln -s "$PWD/$build/game/data" "$work/$side/data"
done
keep "A D W SPACE S R" > "$work/host/p.replay"
keep "J L I" > "$work/guest/p.replay"

held() {  # frames, longer than a frame, ms: one of them for one side
  sed -n 's/.*: \([0-9]*\) frames held[^,]*, \([0-9]*\) of them.*, \([0-9]*\) ms in all/\1 \2 \3/p' \
    "$work/$1/err.txt" | cut -d' ' -f"$2"
}
per_second() { printf '%.0f' "$(echo "${1:-0} / $wall" | bc -l)"; }
row() { printf '%-17s %-12s %-14s %-16s %-17s %s\n' "$@"; }
row "round trip added" "input delay" "frames held" "over a frame" "ms held a second" "wall time"
row "" "" "host / guest" "host / guest" "host / guest" ""
for rtt in 0 50 100 150; do
  join=$port
  if [[ $link == netem ]]; then
    ip netns exec "$ns" tc qdisc replace dev lo root netem delay "$((rtt / 2))ms"
  elif ((rtt > 0)); then
    join=$((port + 1))
    python3 "$relay" "$join" "$port" "$((rtt / 2))" & relay_pid=$!
  fi
  rm -rf "$work"/*/save
  start=$(date +%s.%N)
  (cd "$work/host" && run_in "$runner" p.replay --paced --host "$port" 2>err.txt >/dev/null) &
  host_pid=$!
  sleep 0.2
  (cd "$work/guest" && run_in "$runner" p.replay --paced --join "127.0.0.1:$join" 2>err.txt >/dev/null)
  wait "$host_pid"
  end=$(date +%s.%N)
  if [[ -n $relay_pid ]]; then kill "$relay_pid"; wait "$relay_pid" 2>/dev/null || true; relay_pid=; fi
  delay=$(grep -o '[0-9]* frames of delay' "$work/host/err.txt" | cut -d' ' -f1)
  wall=$(echo "$end - $start" | bc -l)
  row "${rtt} ms" "${delay:-?} frames" "$(held host 1) / $(held guest 1)" \
    "$(held host 2) / $(held guest 2)" \
    "$(per_second "$(held host 3)") / $(per_second "$(held guest 3)")" "$(printf '%.2f s' "$wall")"
done
