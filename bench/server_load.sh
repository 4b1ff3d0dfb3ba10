#!/usr/bin/env bash
# Load test of starfloe-server on loopback: leaderboard reads, user information and score posts,
# each for a bounded time with wrk, against 2,000 registered players, on SQLite and then on a
# temporary PostgreSQL cluster. Prints requests per second and latencies for each.
#   bash bench/server_load.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-10}"
connections="${3:-64}"
server="$build/starfloe-server"
players=2000
# The server's own thread count unless one is given.
threads=(${STARFLOE_BENCH_SERVER_THREADS:+--threads "$STARFLOE_BENCH_SERVER_THREADS"})
wrk_threads="${STARFLOE_BENCH_WRK_THREADS:-4}"
[ -x "$server" ] || { echo "no server at $server (cmake --build $build --target starfloe-server)"; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)"; exit 1; }

# Runs the three loads against one store; $1 names it, $2 is the --db value.
run_store() {
    local name="$1" db="$2" work
    work="$(mktemp -d)"
    "$server" --listen 127.0.0.1:0 --data-dir "$work" --db "$db" "${threads[@]}" \
        --rate 0 >"$work/out" 2>"$work/err" &
    local pid=$!
    trap 'kill $pid 2>/dev/null || true' RETURN
    local url=""
    for _ in $(seq 200); do
        url="$(grep -o 'http://[0-9.:]*' "$work/out" | head -1 || true)"
        [ -n "$url" ] && break
        kill -0 $pid 2>/dev/null || { cat "$work/err"; return 1; }
        sleep 0.05
    done
    [ -n "$url" ] || { echo "$name: the server did not start"; return 1; }
    python3 - "$url" "$players" "$work/players" <<'PY'
import http.client, json, sys, urllib.parse
url, count, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
host, port = url[len("http://"):].split(":")
conn = http.client.HTTPConnection(host, int(port))
form = {"Content-Type": "application/x-www-form-urlencoded"}
def post(path, fields):
    conn.request("POST", path, urllib.parse.urlencode(fields), form)
    return json.loads(conn.getresponse().read())
with open(out, "w") as f:
    for i in range(count):
        token = "com.starfloe.bench%08d" % i
        assert post("/api/postadduser", {"device_token": token, "name": "Bench %d" % i})["success"]
        me = post("/api/getinforuser", {"device_token": token})["data"][0]
        post("/api/updatescore", {"id_users": me["id_users"], "score": (i * 37) % 5000,
                                  "device_token": token})
        f.write("%d %s\n" % (me["id_users"], token))
PY
    for call in board info score; do
        wrk -t"$wrk_threads" -c"$connections" -d"${seconds}s" --latency \
            -s "$root/bench/server_load.lua" "$url" -- "$call" "$work/players" |
            grep '^RESULT' | sed "s/^RESULT/$name $call/"
    done
    kill -TERM $pid; wait $pid || true
    rm -rf "$work"
}

if [ "${STARFLOE_BENCH_POSTGRES_ONLY:-0}" = 1 ]; then
    run_store postgresql "dbname=${PGDATABASE:-postgres}"
    exit 0
fi
echo "starfloe-server load: $players players, server threads ${STARFLOE_BENCH_SERVER_THREADS:-default}, wrk $wrk_threads threads," \
    "$connections connections, ${seconds}s each, $(nproc) cores"
run_store sqlite "$(mktemp -d)/bench.db"
# PostgreSQL on a temporary cluster of its own.
if command -v pg_virtualenv >/dev/null; then
    # Durable posts: the throw-away cluster turns fsync off by default.
    pg_virtualenv -t -o fsync=on -o synchronous_commit=on -o max_connections=400 -- \
        env STARFLOE_BENCH_POSTGRES_ONLY=1 bash "$0" "$build" "$seconds" "$connections"
fi
