#!/usr/bin/env bash
# The game's drawing cost beside the bare-SDL floor, in the same window system and the same run:
# for each window size (1 = 540x960, 2 = 1080x1920) and each scene of bench_draw, the whole
# process's CPU per frame of the game and of the floor, their ratio, and the screens each fills per
# frame. Each measurement runs RUNS times (3), floor and game side by side; medians are printed,
# the ratio as the median of the runs' own ratios.
#
#   bench/draw_ratio.sh [BUILD_DIR]      (a build folder configured with -DSTARFLOE_BENCH=ON)
#
# FLOOR_DIR is the floor program's folder (default: ../shared/bench/sdl_floor beside the
# repository); SCENES limits the scenes (e.g. SCENES="run loading"). Without a DISPLAY it runs
# itself under xvfb-run. Run by hand, not in CI.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
floor_dir=${FLOOR_DIR:-$root/../shared/bench/sdl_floor}
runs=${RUNS:-3}
frames=600

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1080x1920x24" env FLOOR_DIR="$floor_dir" RUNS="$runs" \
        SCENES="${SCENES:-}" "$0" "$build"
fi
if [ ! -f "$floor_dir/scene.cpp" ]; then
    echo "draw_ratio: no floor program in $floor_dir (set FLOOR_DIR)" >&2
    exit 2
fi
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake --build "$build" --target bench_draw -j4 >/dev/null
g++ -O2 -std=c++20 "$floor_dir/scene.cpp" -o "$out/sdl-floor" $(sdl2-config --cflags --libs) \
    -lSDL2_image -lSDL2_ttf
gcc -O2 -shared -fPIC "$here/fill_meter.c" -o "$out/fill_meter.so" -ldl -lm

# CPU seconds (user + system) of the floor for N frames at SCALE, and its fill per frame.
floor() {
    (cd "$floor_dir" && SCALE=$1 FRAMES=$2 FILL_FRAMES=$2 LD_PRELOAD="$out/fill_meter.so" \
        /usr/bin/time -f "cpu %U %S" "$out/sdl-floor" 2>&1 >/dev/null) |
        awk '/^cpu/ {printf "%.3f", $2 + $3} /^fill/ {split($2, f, "="); fill = f[2]}
             END {printf " %s\n", fill}'
}

# Per-frame CPU in ms of one scene at SCALE, and its fill per frame.
game() {
    local json="$out/game.json"
    STARFLOE_DRAW_FRAMES=$frames FILL_FRAMES=$frames LD_PRELOAD="$out/fill_meter.so" \
        "$build/bench_draw" --benchmark_filter="^BM_Draw/scene:$1/scale:$2/" \
        --benchmark_format=json --benchmark_out="$json" >/dev/null 2>"$out/game.err"
    python3 - "$json" "$out/game.err" <<'EOF'
import json, re, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
fill = re.findall(r"fill screens/frame=([0-9.]+)", open(sys.argv[2]).read())
print(f'{b["cpu_time"]:.3f} {fill[-1] if fill else "nan"} {int(b.get("rasterizedWhileTimed", -1))} '
      f'{b.get("cacheMBBefore", 0):.1f} {b.get("cacheMBAfter", 0):.1f}')
EOF
}

scenes=(run loading menu shop bag quests rank settings)
results="$out/results"
: >"$results"
for run in $(seq "$runs"); do
    for scale in 1 2; do
        read -r many fill_floor <<<"$(floor "$scale" "$frames")"
        read -r one _ <<<"$(floor "$scale" 1)"
        floor_ms=$(python3 -c "print(f'{($many - $one) / ($frames - 1) * 1000:.3f}')")
        for i in "${!scenes[@]}"; do
            if [ -n "${SCENES:-}" ] && [[ " $SCENES " != *" ${scenes[$i]} "* ]]; then continue; fi
            read -r game_ms fill_game rasters before after <<<"$(game "$i" "$scale")"
            echo "$scale ${scenes[$i]} $game_ms $floor_ms $fill_game $fill_floor $rasters $before $after" |
                tee -a "$results" >&2
        done
    done
done

python3 - "$results" <<'EOF'
import statistics as st, sys
rows = {}
for line in open(sys.argv[1]):
    scale, scene, g, f, fg, ff, r, before, after = line.split()
    rows.setdefault((int(scale), scene), []).append(
        (float(g), float(f), float(fg), float(ff), int(r), float(before), float(after)))
print(f'{"size":<10} {"scene":<9} {"game ms":>8} {"floor ms":>8} {"ratio":>6} {"target":>6} '
      f'{"fill":>5} {"floor":>5} {"raster":>6} {"cache MB":>13}')
for (scale, scene), rs in rows.items():
    size = "540x960" if scale == 1 else "1080x1920"
    target = 1.1 if scene == "run" else 1.2
    ratio = st.median(g / f for g, f, *_ in rs)
    print(f'{size:<10} {scene:<9} {st.median(r[0] for r in rs):8.2f} {st.median(r[1] for r in rs):8.2f} '
          f'{ratio:6.2f} {target:6.1f} {st.median(r[2] for r in rs):5.2f} {st.median(r[3] for r in rs):5.2f} '
          f'{max(r[4] for r in rs):6d} {st.median(r[5] for r in rs):6.1f}>{st.median(r[6] for r in rs):<6.1f}')
EOF
