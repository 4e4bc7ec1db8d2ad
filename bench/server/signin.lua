-- wrk: known devices signing in again, picked at random among the
-- "deviceId secret" pairs of $DROPSHAFT_BENCH_DEVICES (one a line).
local devices = {}
for line in io.lines(os.getenv("DROPSHAFT_BENCH_DEVICES")) do
  local id, secret = line:match("(%S+) (%S+)")
  devices[#devices + 1] = '{"deviceId":"' .. id .. '","secret":"' .. secret .. '"}'
end
request = function()
  return wrk.format("POST", "/v1/sessions/device", {["Content-Type"] = "application/json"}, devices[math.random(#devices)])
end
