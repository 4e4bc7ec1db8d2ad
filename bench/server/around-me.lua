-- wrk: around-me for a player picked at random among the tokens of
-- $DROPSHAFT_BENCH_TOKENS (one a line), so the ranks asked for spread over the board.
local tokens = {}
for line in io.lines(os.getenv("DROPSHAFT_BENCH_TOKENS")) do tokens[#tokens + 1] = line end
request = function()
  local token = tokens[math.random(#tokens)]
  return wrk.format("GET", "/v1/boards/all-time/around-me?count=5", {["Authorization"] = "Bearer " .. token})
end
