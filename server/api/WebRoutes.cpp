/*
 * Serves the game's browser build and a boards page that needs no build. The build's files come
 * from api.web, and a path it does not serve becomes a 404. The boards page is one constant
 * string; its script, once in the browser, fetches the all-time board and the daily board of the
 * current UTC date. Each fills its own table, or a sentence takes the table's place when the board
 * is empty or cannot be read. The WATCH links open the game's page with the address of a run's
 * replay in the query.
 */
#include "server/api/Api.h"
#include "server/api/Json.h"

namespace server {
namespace {

// The boards page: plain HTML, filled by a little script from the API. Text
// goes in through textContent only, so no name can become markup.
constexpr const char* BoardsPage = R"html(<!doctype html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Dropshaft boards</title>
<style>
  body { font-family: "DejaVu Sans", sans-serif; background: #14121f; color: #f2efe6; margin: 0 auto; max-width: 44rem; padding: 1rem; }
  h1 { font-size: 1.6rem; letter-spacing: 0.08em; }
  h2 { font-size: 1.1rem; margin-top: 2rem; color: #ffcf5a; }
  table { width: 100%; border-collapse: collapse; table-layout: fixed; }
  td.rank { width: 2.5rem; } td.score { width: 4rem; } td.date { width: 6.5rem; } td.watch { width: 5.5rem; }
  td.who { overflow: hidden; text-overflow: ellipsis; white-space: nowrap; }
  td, th { padding: 0.3rem 0.4rem; text-align: left; border-bottom: 1px solid #2c2940; }
  td.rank, td.score { text-align: right; font-variant-numeric: tabular-nums; }
  img { width: 1.6rem; height: 1.6rem; vertical-align: middle; }
  a.watch { color: #14121f; background: #ffcf5a; border-radius: 0.3rem; padding: 0.15rem 0.5rem; text-decoration: none; font-weight: bold; }
  p.empty { color: #9d98b5; }
</style>
</head>
<body>
<h1>DROPSHAFT</h1>
<p>Every run here was played again by the server, input by input, before it counted.</p>
<h2 id="all-time-title">All time</h2>
<table id="all-time"></table>
<h2 id="daily-title">Today's shaft</h2>
<table id="daily"></table>
<script>
"use strict";
function today() { return new Date().toISOString().slice(0, 10); }
function cell(row, text, kind) {
  const td = document.createElement("td");
  if (kind) td.className = kind;
  td.textContent = text;
  row.appendChild(td);
  return td;
}
async function fill(board, tableId) {
  const table = document.getElementById(tableId);
  let answer;
  try {
    const response = await fetch("/v1/boards/" + encodeURIComponent(board) + "?limit=100");
    answer = await response.json();
    if (!response.ok) throw new Error(answer.error ? answer.error.message : response.statusText);
  } catch (e) {
    const p = document.createElement("p");
    p.className = "empty";
    p.textContent = "The board cannot be read now: " + e.message;
    table.replaceWith(p);
    return;
  }
  if (answer.entries.length === 0) {
    const p = document.createElement("p");
    p.className = "empty";
    p.textContent = "Nobody yet.";
    table.replaceWith(p);
    return;
  }
  for (const entry of answer.entries) {
    const row = document.createElement("tr");
    cell(row, String(entry.rank), "rank");
    const who = cell(row, "", "who");
    const img = document.createElement("img");
    img.src = entry.avatarUrl;
    img.alt = "";
    who.appendChild(img);
    who.appendChild(document.createTextNode(" " + entry.name));
    cell(row, String(entry.score), "score");
    cell(row, entry.at.slice(0, 10), "date");
    const link = document.createElement("a");
    link.className = "watch";
    link.textContent = "WATCH";
    link.href = "/dropshaft.html?replay=" + encodeURIComponent("/v1/runs/" + encodeURIComponent(entry.runId) + "/replay");
    cell(row, "", "watch").appendChild(link);
    table.appendChild(row);
  }
}
document.getElementById("daily-title").textContent = "Today's shaft, " + today();
fill("all-time", "all-time");
fill("daily-" + today(), "daily");
</script>
</body>
</html>
)html";

// Only GetRoot answers with this, so whoever opens the front page learns how to set a build up;
// other paths get the plain sentence whether there is a build or not.
Response NoBuild() {
  return ErrorResponse(404, "not_found", "There is no browser build here: build it with scripts/web build, then serve it with --web.");
}

}  // namespace

// GET /: the game's page
static Response GetRoot(Api& api, Request& request) {
  if (auto file = api.web.Serve(request, "")) return *file;
  // Enabled() tells a build that lacks its front page from a server that has no build at all.
  return api.web.Enabled() ? ErrorResponse(404, "not_found", "There is nothing at this address.") : NoBuild();
}

// GET /{path}: the page's other files
static Response GetWebFile(Api& api, Request& request) {
  // The key must stay the same as the name in the `{path*}` pattern of AddWebRoutes.
  if (auto file = api.web.Serve(request, request.params["path"])) return *file;
  return ErrorResponse(404, "not_found", "There is nothing at this address.");
}

// GET /boards: the top 100 of all time and of today's shaft
static Response GetBoardsPage(Api&, Request&) {
  // The page is the same for everyone, so neither parameter is needed. Its script and styles sit
  // inside the HTML, which is why the policy below has to allow inline ones. The script's fetches
  // fall under default-src, and the avatars under img-src, so both must come from this server's
  // own origin.
  Response r;
  r.contentType = "text/html; charset=utf-8";
  r.body = BoardsPage;
  // A browser may keep the page but must ask the server before using it again, so a changed page
  // shows on the next visit.
  r.headers.emplace_back("Cache-Control", "no-cache");
  r.headers.emplace_back("X-Content-Type-Options", "nosniff");
  // The page runs its own script only, and fetches from this server only.
  r.headers.emplace_back("Content-Security-Policy",
                         "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src 'self'");
  return r;
}

// The handlers hold `api` by reference, so it must outlive the router.
void AddWebRoutes(Router& router, Api& api) {
  router.Add({"GET", "/", [&api](Request& r) { return GetRoot(api, r); }});
  router.Add({"GET", "/boards", [&api](Request& r) { return GetBoardsPage(api, r); }});
  // This pattern also fits /boards, which has its own route above.
  router.Add({"GET", "/{path*}", [&api](Request& r) { return GetWebFile(api, r); }});
}

}  // namespace server
