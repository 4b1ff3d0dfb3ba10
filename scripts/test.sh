#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test three times: a plain build (with the
# benchmarks built and run briefly), AddressSanitizer + UBSan, and ThreadSanitizer on the code
# that shares state with worker threads. Each run has a throw-away PostgreSQL cluster of its own
# for the game server's tests.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
bash "$root/scripts/deps.sh"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy

step() { echo; echo "=== $*"; }

# Runs a command inside a temporary PostgreSQL cluster (PGHOST, PGPORT... set for it), dropped
# when the command ends. -t keeps the cluster in a temporary folder even as root, so that runs
# side by side never share one; the tests run in parallel, each with its own servers and
# connections.
with_postgres() {
    pg_virtualenv -t -o max_connections=400 -- env STARFLOE_TEST_POSTGRES=1 "$@"
}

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
(cd "$root/build-test" && with_postgres ctest --output-on-failure -j"$jobs")

step "Benchmarks (short smoke run)"
for b in "$root"/build-test/bench_*; do
    [ -x "$b" ] && "$b" --benchmark_min_time=0.01 >/dev/null
done

step "AddressSanitizer + UBSan"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug \
    -DSTARFLOE_SANITIZE=address,undefined >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    with_postgres ctest --output-on-failure -j"$jobs")

step "ThreadSanitizer (code shared with worker threads, and the game server)"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DSTARFLOE_SANITIZE=thread >/dev/null
cmake --build "$root/build-tsan" --target starfloe_tests starfloe_server_tests starfloe-server \
    -j"$jobs"
(cd "$root/build-tsan" && TSAN_OPTIONS=halt_on_error=1 \
    with_postgres ctest --output-on-failure -R 'Threaded|^Server' -j"$jobs")

step "Fuzzing (each parser for a bounded time)"
bash "$root/scripts/fuzz.sh" 20

step "All tests passed"
