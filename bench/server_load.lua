-- Load of one game call for wrk, spread over the seeded players.
-- wrk -s server_load.lua URL -- CALL PLAYERS_FILE
-- CALL: board (leaderboard reads), info (user information) or score (score posts, each one a
-- new best).
-- PLAYERS_FILE: one "id token" pair a line.

local call, players, counter = "info", {}, 0

function init(args)
    call = args[1] or "info"
    for line in io.lines(args[2]) do
        local id, token = line:match("^(%d+) (%S+)$")
        if id then players[#players + 1] = { id = id, token = token } end
    end
    -- Each wrk thread starts at its own place so the threads do not post for one player in step.
    counter = math.random(#players)
end

function request()
    counter = counter + 1
    local p = players[(counter % #players) + 1]
    local body
    if call == "board" then return wrk.format("GET", "/api/getleaderboard") end
    if call == "score" then
        -- Rising scores: every post is a new best and a real write.
        body = "id_users=" .. p.id .. "&score=" .. (1000 + counter) .. "&device_token=" .. p.token
        return wrk.format("POST", "/api/updatescore",
            { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
    end
    body = "device_token=" .. p.token
    return wrk.format("POST", "/api/getinforuser",
        { ["Content-Type"] = "application/x-www-form-urlencoded" }, body)
end

function done(summary, latency, requests)
    -- done runs in wrk's main state, where init never ran: the caller names the call.
    io.write(string.format("RESULT requests=%d seconds=%.2f rps=%.0f p50_ms=%.3f p99_ms=%.3f errors=%d\n",
        summary.requests, summary.duration / 1e6, summary.requests / (summary.duration / 1e6),
        latency:percentile(50) / 1000, latency:percentile(99) / 1000,
        summary.errors.status + summary.errors.connect + summary.errors.read + summary.errors.write
        + summary.errors.timeout))
end
