-- wrk: submits $DROPSHAFT_BENCH_REPLAY again and again, each time with a seed
-- of its own (so each is a new run to the server), as the player whose
-- token is $DROPSHAFT_BENCH_TOKEN.
local threads = 0
function setup(thread)
  thread:set("tid", threads)
  threads = threads + 1
end
local file = io.open(os.getenv("DROPSHAFT_BENCH_REPLAY"), "rb")
local template = file:read("*a")
file:close()
local token = os.getenv("DROPSHAFT_BENCH_TOKEN")
local counter = 0
request = function()
  counter = counter + 1
  local seed = string.format('"seed": %d', (tid or 0) * 100000000 + counter + 1000000000)
  local body = template:gsub('"seed": *%d+', seed, 1)
  return wrk.format("POST", "/v1/runs", {["Authorization"] = "Bearer " .. token, ["Content-Type"] = "application/json"}, body)
end
