#!/usr/bin/env bash
# Start-up and memory of the game beside the bare-SDL floor, both in a real window under Xvfb
# (started here when there is no display), uncapped, with a fixed time step:
#   - start to the first drawn frame: the game's from its exec to its first frame on a fresh data
#     folder, over the floor's whole one-frame process, the median of RUNS each;
#   - peak memory: the largest resident set of MINUTES+1 minutes of scripted play (menus, runs,
#     deaths, continues, the screens) over the floor's 600-frame run;
#   - memory growth after the first minute: the median resident set of the last cycle of play
#     minus that of the first cycle after the first minute (one cycle: every screen, a run, a
#     death, a continue every other time, back to the menu), sampled twice a second; the median,
#     because memory that goes back to the system leaves short peaks that a sample may or may
#     not catch.
# Usage: bench/memory_start.sh [BUILD_DIR]   (default: build; run by hand, not in CI)
# Env: FLOOR_DIR (the floor program's folder, default ../shared/bench/sdl_floor beside the
# project), SCALE (1 = 540x960, 2 = 1080x1920), MINUTES (10), RUNS (3), KEEP=1 keeps the work
# folder. The play takes MINUTES+1 minutes of game time and as long as the machine draws it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
build=$(cd "${1:-$repo/build}" && pwd)
floor_dir=$(cd "${FLOOR_DIR:-$repo/../shared/bench/sdl_floor}" && pwd)
scale=${SCALE:-1}
minutes=${MINUTES:-10}
[ "$minutes" -ge 2 ] || { echo "memory_start: MINUTES must be 2 or more" >&2; exit 2; }
runs=${RUNS:-3}
width=$((540 * scale))
height=$((960 * scale))

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1080x1920x24" env FLOOR_DIR="$floor_dir" "$0" "$build"
fi
for tool in /usr/bin/time g++ sdl2-config; do
  command -v "$tool" > /dev/null || { echo "memory_start: $tool is missing" >&2; exit 2; }
done
[ -x "$build/starfloe" ] || { echo "memory_start: no game at $build/starfloe" >&2; exit 2; }

work=$(mktemp -d)
game_pid=""
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null || true
  if [ "${KEEP:-0}" = 1 ]; then echo "work folder: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

median() { sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# --- the floor
# shellcheck disable=SC2046  # the flags are words
g++ -O2 -std=c++20 "$floor_dir/scene.cpp" -o "$work/sdl-floor" \
  $(sdl2-config --cflags --libs) -lSDL2_image -lSDL2_ttf
floor_run() {  # FRAMES -> "wall_s rss_kb"
  (cd "$floor_dir" && SCALE=$scale FRAMES=$1 /usr/bin/time -f "%e %M" -o "$work/time" \
    "$work/sdl-floor" > /dev/null 2>&1)
  cat "$work/time"
}
for i in $(seq "$runs"); do floor_run 1; done | awk '{print $1}' | median > "$work/floor_start"
read -r _ floor_peak < <(floor_run 600)
floor_start=$(cat "$work/floor_start")

# --- the game's start: a first start on a fresh data folder, from the exec to the moment its
# log says the first frame was drawn (the floor's figure is its whole one-frame process)
game=("$build/starfloe" --size "${width}x${height}" --fixed-dt 0.0166666667 --set frame_rate=0)
for i in $(seq "$runs"); do
  launched=$(date +%s%3N)
  "${game[@]}" --data-dir "$work/start-$i" --quit-after 0.01 > "$work/start-$i.out" 2>&1
  drawn=$(grep -m 1 "First frame drawn" "$work/start-$i/starfloe.log" | cut -d ' ' -f 1,2)
  [ -n "$drawn" ] || { echo "memory_start: no first frame in $work/start-$i" >&2; KEEP=1; exit 1; }
  echo $(($(date -d "$drawn" +%s%3N) - launched))
done | median > "$work/game_start_ms"
game_start=$(awk '{printf "%.3f", $1 / 1000}' "$work/game_start_ms")

# --- the game's play: cycles of 70 s of game time, each starting on the main menu (540x960
# coordinates, scaled)
cycle=70
cycles=$(((60 * (minutes + 1) - 5 + cycle - 1) / cycle))
total=$((5 + cycle * cycles))
awk -v n="$cycles" -v p="$cycle" -v k="$scale" 'BEGIN {
  for (i = 0; i < n; i++) {
    c = 5 + p * i
    at(c + 0.0, "tap", 75, 640); key(c + 2.0)      # shop, back
    at(c + 3.5, "tap", 465, 640); key(c + 5.5)     # bag, back
    at(c + 7.0, "tap", 205, 640); key(c + 9.0)     # quests, back
    at(c + 10.5, "tap", 335, 640); key(c + 12.5)   # leaderboard, back
    at(c + 14.0, "tap", 485, 50); at(c + 15.5, "tap", 270, 737)  # settings, close
    at(c + 17.0, "tap", 270, 810)                  # go
    at(c + 23.0, "down", 270, 800)                 # steer from side to side
    for (j = 1; j <= 12; j++) at(c + 23 + 0.5 * j, "move", j % 2 ? 150 : 390, 800)
    at(c + 29.5, "up", 270, 800)
    if (i % 2) for (d = 34; d < 42; d++) at(c + d, "tap", 270, 645)  # continue after an ad
    for (d = 50; d <= 60; d += 5) at(c + d, "tap", 170, 725)         # home from the tally
  }
}
function at(t, what, x, y) { printf "%.2f %s %d %d\n", t, what, x * k, y * k }
function key(t) { printf "%.2f key escape\n", t }' > "$work/play.txt"

# The game marks the moments the measure needs by writing UI dumps at them: the start of the
# first cycle after the first minute, of the one after it, and of the last one.
mark_first=$((5 + cycle * ((60 - 5 + cycle - 1) / cycle)))
mark_second=$((mark_first + cycle))
mark_last=$((total - cycle))
/usr/bin/time -f "%M" -o "$work/play.peak" "${game[@]}" --data-dir "$work/play" --seed 5 \
  --script "$work/play.txt" --quit-after "$total" \
  --dump-ui "$mark_first:$work/mark-first.json" --dump-ui "$mark_second:$work/mark-second.json" \
  --dump-ui "$mark_last:$work/mark-last.json" > "$work/play.out" 2>&1 &
timer_pid=$!
sleep 0.5
game_pid=$(pgrep -P "$timer_pid" starfloe || true)
[ -n "$game_pid" ] || { echo "memory_start: the game did not start" >&2; exit 1; }
phase=start
: > "$work/rss"
while kill -0 "$timer_pid" 2> /dev/null; do
  for mark in first second last; do
    [ -e "$work/mark-$mark.json" ] && [ ! -e "$work/seen-$mark" ] && touch "$work/seen-$mark" &&
      phase=$mark
  done
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$game_pid/status" 2> /dev/null || true)
  [ -n "$rss" ] && echo "$phase $rss" >> "$work/rss"
  sleep 0.5
done
wait "$timer_pid" || { echo "memory_start: the play ended badly; see $work/play.out" >&2; KEEP=1; exit 1; }
game_pid=""
[ -e "$work/seen-last" ] || { echo "memory_start: the play never reached its last cycle" >&2; exit 1; }

game_peak=$(cat "$work/play.peak")
in_phase() { awk -v p="$1" '$1 == p {print $2}' "$work/rss"; }
highest() { sort -n | tail -n 1; }
after_minute=$(in_phase first | median)
last_cycle=$(in_phase last | median)
growth_kb=$((last_cycle - after_minute))

echo "size ${width}x${height}, ${total} s of play ($cycles cycles of $cycle s)"
echo "floor: start to first frame ${floor_start} s (1-frame process), peak ${floor_peak} kB"
echo "game:  start to first frame ${game_start} s (from its exec to its log's line)"
echo "game:  peak ${game_peak} kB; the first cycle after a minute: median ${after_minute} kB," \
  "highest $(in_phase first | highest) kB; the last cycle: median ${last_cycle} kB," \
  "highest $(in_phase last | highest) kB"
echo "ratio peak memory (game/floor):          $(ratio "$game_peak" "$floor_peak")"
echo "memory growth after the first minute:   $(awk -v g="$growth_kb" 'BEGIN {printf "%.1f", g / 1024}') MB over $(awk -v s=$((total - mark_first)) 'BEGIN {printf "%.1f", s / 60}') minutes"
echo "ratio start to first frame (game/floor): $(ratio "$game_start" "$floor_start")"
