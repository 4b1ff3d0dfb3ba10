#!/usr/bin/env bash
# Installs what is missing, builds the game and its server, and plays it. A local game server runs
# in the background on 127.0.0.1:8080 (the game's default server address) for as long as the game
# does, unless something already answers there; then the game uses that one. Extra arguments go
# to the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSTARFLOE_TESTS=OFF >/dev/null
cmake --build "$root/build" --target starfloe starfloe-server -j"$(nproc)"

host=127.0.0.1
port=8080
data_dir="${XDG_DATA_HOME:-$HOME/.local/share}/starfloe-server"
server_log="$data_dir/server.log"
server_pid=""

answers() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

# Stops our server (never one that was already running): SIGTERM lets it finish what is in
# flight; one that is still there after ten seconds is killed.
stop_server() {
    [ -n "$server_pid" ] || return 0
    kill -TERM "$server_pid" 2>/dev/null || return 0
    for _ in $(seq 100); do
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
    server_pid=""
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

if answers; then
    echo "Game server: using the one already on $host:$port"
else
    mkdir -p "$data_dir" 2>/dev/null || server_log="$(mktemp)"  # the server says why
    "$root/build/starfloe-server" --listen "$host:$port" --data-dir "$data_dir" \
        >"$server_log" 2>&1 &
    server_pid=$!
    # It says so once it listens; a server that ends or stays silent for 15 s has not started.
    started=""
    for _ in $(seq 150); do
        if grep -q "^Listening on http://$host:$port" "$server_log" 2>/dev/null; then
            started=yes
            break
        fi
        kill -0 "$server_pid" 2>/dev/null || break
        sleep 0.1
    done
    if [ -n "$started" ]; then
        echo "Game server: listening on $host:$port (log: $server_log)"
    else
        stop_server
        echo "Game server did not start (see $server_log); the leaderboard is offline"
    fi
fi

status=0
"$root/build/starfloe" "$@" || status=$?
exit "$status"
