/*
 * Converts the virtual clock's nanosecond count into two readings: a time-stamp counter value, and
 * a wall-clock EFI_TIME. For the wall clock, the start date is turned into seconds since
 * 1970-01-01, the elapsed time is added, and the sum is converted back into a calendar date.
 * ReadTsc is the only method here that moves the clock forward.
 */
#include "sim/uefi/clock.h"

namespace sim {
namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Makes the year begin in March, so the leap day falls last: January and February become months
  // 10 and 11 of the year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The offset 719468 makes 1970-01-01 come out as day 0: y becomes 1969, era 4, yoe 369, doy 306,
  // doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t &y, unsigned &m, unsigned &d) {
  // Inverse of DaysFromCivil: day 0 is moved back to a March-based epoch, then split into 400-year
  // eras of 146097 days.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

}  // namespace

uint64_t VirtualClock::ReadTsc() {
  // The factor is 2 ticks per nanosecond, taken before the increment: the first read answers 0,
  // and at ns_ = 1000 a read answers 2000.
  uint64_t ticks = ns_ * (kTscHz / 1'000'000'000);
  ns_ += 1;
  return ticks;
}

void VirtualClock::SetStartTime(const EFI_TIME &start) { start_ = start; }

EFI_TIME VirtualClock::Now() const {
  constexpr uint64_t kNsPerSecond = 1'000'000'000;
  int64_t startSeconds = DaysFromCivil(start_.Year, start_.Month, start_.Day) * 86400 + start_.Hour * 3600 +
                         start_.Minute * 60 + start_.Second;
  // The start's Nanosecond field is added first, so a carry past a whole second reaches the
  // seconds count.
  uint64_t ns = start_.Nanosecond + ns_;
  int64_t seconds = startSeconds + static_cast<int64_t>(ns / kNsPerSecond);
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  int64_t year;
  unsigned month, day;
  CivilFromDays(days, year, month, day);
  // Starting from a copy of start_ keeps its TimeZone and Daylight fields. With the default start
  // and 90 s elapsed, the result is 2024-01-01 00:01:30.
  EFI_TIME now = start_;
  now.Year = static_cast<UINT16>(year);
  now.Month = static_cast<UINT8>(month);
  now.Day = static_cast<UINT8>(day);
  now.Hour = static_cast<UINT8>(rest / 3600);
  now.Minute = static_cast<UINT8>(rest / 60 % 60);
  now.Second = static_cast<UINT8>(rest % 60);
  now.Nanosecond = static_cast<UINT32>(ns % kNsPerSecond);
  return now;
}

}  // namespace sim
