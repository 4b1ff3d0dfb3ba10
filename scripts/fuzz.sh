#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan) and runs each for SECONDS_PER_TARGET
# (default 20) from a copy of its seeds, several at once. Fails when a target finds a crash, a
# hang or a leak; the input is kept and the line to replay it is printed.
#   bash scripts/fuzz.sh        # the bounded CI run
#   bash scripts/fuzz.sh 600    # a long local run
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-20}"
jobs="$(nproc)"
build="${STARFLOE_FUZZ_BUILD:-$root/build-fuzz}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: $0 [SECONDS_PER_TARGET]" >&2; exit 2
fi

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSTARFLOE_FUZZ=ON -DSTARFLOE_TESTS=OFF -DSTARFLOE_SANITIZE=address,undefined >/dev/null
cmake --build "$build" --target fuzz_all -j"$jobs"

# The corpora grow in a scratch folder (in memory when there is one); the seeds stay as they are.
shm=/dev/shm; [ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
scratch="$(mktemp -d -p "$shm" starfloe-fuzz.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT
crashes="$build/fuzz-crashes/$(date +%Y%m%d-%H%M%S)"
mkdir -p "$crashes"

targets=()
for seeds in "$root"/fuzz/corpus/*/; do targets+=("$(basename "$seeds")"); done

run() {
    local name="$1" dir="$scratch/$1" status=0
    mkdir -p "$dir/corpus" "$dir/tmp"
    cp -r "$root/fuzz/corpus/$name/." "$dir/corpus/"
    # TMPDIR: the files a target hands to the game's loaders go to its own folder.
    (cd "$dir" && TMPDIR="$dir/tmp" ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -dict="$root/fuzz/dict/$name.dict" \
        -artifact_prefix="$crashes/$name-" "$dir/corpus" >"$dir/log" 2>&1) || status=$?
    echo "$status" >"$dir/status"
}

echo "Fuzzing ${#targets[@]} targets for ${seconds} s each, $jobs at a time"
running=0
for name in "${targets[@]}"; do
    run "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

failed=0
printf '%-16s %14s  %s\n' target executions result
for name in "${targets[@]}"; do
    dir="$scratch/$name"
    status="$(cat "$dir/status" 2>/dev/null || echo 1)"
    execs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)"
    if [ "$status" = 0 ]; then
        printf '%-16s %14s  %s\n' "$name" "${execs:-?}" ok
        continue
    fi
    failed=1
    printf '%-16s %14s  %s\n' "$name" "${execs:-?}" "FAILED (exit $status)"
    cp "$dir/log" "$crashes/$name.log"
    grep -E 'ERROR|SUMMARY|runtime error|fuzz:|==[0-9]+==' "$dir/log" | head -20 | sed 's/^/    /' || true
    for input in "$crashes/$name"-*; do
        [ -f "$input" ] || continue
        case "$input" in *.log) continue ;; esac
        echo "    kept $input; replay: $build/fuzz/fuzz_$name $input"
    done
    echo "    whole log: $crashes/$name.log"
done
if [ "$failed" != 0 ]; then echo "fuzz: a target found a fault"; exit 1; fi
echo "fuzz: no target found a fault"
