// Keeps the board fresh from the game's own leaderboard call. Names only ever become text.
const table = document.getElementById("board");
const empty = document.getElementById("empty");
const status = document.getElementById("status");
const metres = (n) => String(n).replace(/\B(?=(\d{3})+(?!\d))/g, table.dataset.sep) + " m";

async function refresh() {
    try {
        const reply = await fetch("/api/getleaderboard", { cache: "no-store" });
        const entries = reply.ok ? (await reply.json()).data : null;
        if (!Array.isArray(entries)) throw new Error("no board in the reply");
        table.tBodies[0].replaceChildren(...entries.map((entry, i) => {
            const row = document.createElement("tr");
            if (i < 3) row.className = "p" + (i + 1);
            for (const [kind, text] of [["rank", i + 1], ["name", entry.name ?? ""], ["best", metres(entry.score)]]) {
                const cell = row.insertCell();
                cell.className = kind;
                cell.textContent = text;
            }
            return row;
        }));
        table.hidden = entries.length === 0;
        empty.hidden = entries.length > 0;
        status.className = "status live";
        status.textContent = status.dataset.live;
    } catch (error) {
        // The board stays as it was; the line under it says the server is out of reach.
        status.className = "status offline";
        status.textContent = status.dataset.offline;
    }
}

setInterval(refresh, 30000);
