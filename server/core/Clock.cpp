/*
 * Formats a Unix millisecond count as UTC ISO 8601 text in whole seconds, going through the chrono
 * calendar types and filling a fixed template for years of up to four digits.
 */
#include "server/core/Clock.h"

#include <fmt/format.h>

namespace server {

std::string Iso8601(std::int64_t millis) {
  using namespace std::chrono;
  const sys_time<milliseconds> t{milliseconds{millis}};
  // Floor rounds toward the past, so times before 1970 work too: -1 falls on 1969-12-31 and leaves
  // 86399999 ms, which gives 23:59:59.
  const auto day = floor<days>(t);
  const year_month_day date{day};
  const hh_mm_ss time{floor<seconds>(t - day)};
  const int y = static_cast<int>(date.year());
  if (y >= 0 && y <= 9999) {
    // Written digit by digit: every board entry has one, and fmt's parse of
    // the pattern cost more than the rest of the entry.
    char text[] = "0000-00-00T00:00:00Z";
    // Fills from the last digit back, padding with zeros: 7 in two digits gives "07".
    const auto put = [&text](int at, unsigned value, int digits) {
      for (int i = digits - 1; i >= 0; --i, value /= 10) text[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, static_cast<unsigned>(y), 4);
    put(5, static_cast<unsigned>(date.month()), 2);
    put(8, static_cast<unsigned>(date.day()), 2);
    put(11, static_cast<unsigned>(time.hours().count()), 2);
    put(14, static_cast<unsigned>(time.minutes().count()), 2);
    put(17, static_cast<unsigned>(time.seconds().count()), 2);
    return std::string(text, sizeof text - 1);
  }
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                     static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), time.hours().count(),
                     time.minutes().count(), time.seconds().count());
}

}  // namespace server
