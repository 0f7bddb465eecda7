#!/usr/bin/env bash
# Online play over a slow link: two headless runners play the easy level's
# stored play-through, its keys split between host and guest, on a loopback
# that delays every packet (tc netem in a network namespace of its own, so
# nothing else on the machine is slowed). For each added round trip it
# prints the input delay the host chose and how long the play-through took.
#
#   sudo bash bench/online.sh [BUILD_DIR]     (default: build)
#
# Needs root (network namespaces) and iproute2's tc with the netem qdisc.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runner=$PWD/$build/game/morvisk-replay
replay=$PWD/tests/levels/replays/easy.replay
[[ -x "$runner" ]] || { echo "build first: $runner is missing" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "needs root for its network namespace" >&2; exit 2; }

work=$(mktemp -d)
ns=morvisk-bench-$$
cleanup() { ip netns del "$ns" 2>/dev/null || true; rm -rf "$work"; }
trap cleanup EXIT
ip netns add "$ns"
ip -n "$ns" link set lo up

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
frames=$(awk '$2 == "quit" { print $1 }' "$replay")

printf '%-18s %-14s %-12s %s\n' "round trip added" "input delay" "wall time" "frames per second"
for rtt in 0 50 100 150; do
  if ((rtt > 0)) &&
     ! ip netns exec "$ns" tc qdisc replace dev lo root netem delay "$((rtt / 2))ms" 2>/dev/null; then
    echo "(this kernel has no netem qdisc: the slower links cannot be measured here)"
    break
  fi
  rm -rf "$work"/*/save
  start=$(date +%s.%N)
  (cd "$work/host" && ip netns exec "$ns" "$runner" p.replay --host 7777 2>err.txt >/dev/null) &
  sleep 0.2
  (cd "$work/guest" && ip netns exec "$ns" "$runner" p.replay --join 127.0.0.1:7777 2>err.txt >/dev/null)
  wait
  end=$(date +%s.%N)
  delay=$(grep -o '[0-9]* frames of delay' "$work/host/err.txt" | cut -d' ' -f1)
  wall=$(echo "$end - $start" | bc -l)
  printf '%-18s %-14s %-12s %s\n' "${rtt} ms" "${delay:-?} frames" \
    "$(printf '%.2f s' "$wall")" "$(printf '%.0f' "$(echo "$frames / $wall" | bc -l)")"
done
