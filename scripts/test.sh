#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test three times: a plain build (with the
# benchmarks built and run briefly), AddressSanitizer + UBSan, and ThreadSanitizer on the code
# that shares state with worker threads.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/deps.sh"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

step() { echo; echo "=== $*"; }

step "Format check"
unformatted=$(cd "$root" && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | grep -c warning || true)
if [ "$unformatted" != 0 ]; then
    (cd "$root" && git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run 2>&1 | grep warning | head -20)
    echo "clang-format: $unformatted places need formatting"; exit 1
fi

step "Plain build and tests"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARFLOE_BENCH=ON \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$root/build-test" -j"$jobs"
(cd "$root/build-test" && ctest --output-on-failure -j"$jobs")

step "Benchmarks (short smoke run)"
for b in "$root"/build-test/bench_*; do
    [ -x "$b" ] && "$b" --benchmark_min_time=0.01 >/dev/null
done

step "AddressSanitizer + UBSan"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
    -DSTARFLOE_SANITIZE=address,undefined >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs")

step "ThreadSanitizer (code shared with worker threads)"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DSTARFLOE_SANITIZE=thread >/dev/null
cmake --build "$root/build-tsan" --target starfloe_tests -j"$jobs"
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -R 'Threaded' -j"$jobs")

step "All tests passed"
