#include "server/core/Clock.h"

#include <fmt/format.h>

namespace server {

std::string Iso8601(std::int64_t millis) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds{millis}};
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(t - day)};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count());
}

}  // namespace server
