/*
 * Answers reads and writes of the CMOS data port for whichever register the index selects. The
 * time registers are computed from the virtual clock on every read. Register C is derived from how
 * much time passed since it was last read. All other registers simply keep the bytes written to
 * them. Encode and Decode follow the DM bit of status B as it is at the moment of the access.
 */
#include "sim/uefi/cmos_rtc.h"

namespace sim {
namespace {

constexpr uint8_t kSeconds = 0x00, kSecondsAlarm = 0x01, kMinutes = 0x02, kMinutesAlarm = 0x03;
constexpr uint8_t kHours = 0x04, kHoursAlarm = 0x05;
constexpr uint64_t kNsPerSecond = 1'000'000'000;
constexpr uint64_t kSecondsPerDay = 86400;

uint64_t SecondOfDay(const EFI_TIME &t) { return t.Hour * 3600u + t.Minute * 60u + t.Second; }

}  // namespace

uint8_t CmosRtc::Encode(uint8_t value) const {
  // In BCD mode a value from 0 to 99 is packed one decimal digit per nibble, so 45 becomes 45h.
  if (StatusB() & kBinary) return value;
  return static_cast<uint8_t>((value / 10) << 4 | value % 10);
}

uint8_t CmosRtc::Decode(uint8_t value) const {
  if (StatusB() & kBinary) return value;
  // Reverses Encode: in BCD mode 59h gives 59.
  return static_cast<uint8_t>((value >> 4) * 10 + (value & 0x0F));
}

uint8_t CmosRtc::ReadData() {
  const EFI_TIME now = clock_.Now();
  switch (index_) {
    case kSeconds: return Encode(now.Second);
    case kMinutes: return Encode(now.Minute);
    case kHours: return Encode(now.Hour);
    // Reading C counts as a look, so a second read right after the first answers 0.
    case kStatusC: return AlarmPassedSinceLastLook() ? kAlarmFlag : 0;
    default: return registers_[index_];
  }
}

void CmosRtc::WriteData(uint8_t value) {
  // Writes to the time registers and to C are dropped without any answer.
  if (index_ == kSeconds || index_ == kMinutes || index_ == kHours || index_ == kStatusC) return;
  if (index_ == kSecondsAlarm || index_ == kMinutesAlarm || index_ == kHoursAlarm) {
    ++alarmWrites_;
    AlarmPassedSinceLastLook();  // the flag counts from the new alarm on
  }
  registers_[index_] = value;
}

RtcTime CmosRtc::Alarm() const {
  return {Decode(registers_[kHoursAlarm]), Decode(registers_[kMinutesAlarm]), Decode(registers_[kSecondsAlarm])};
}

// Whether the time of day met the alarm in (last look, now]; a look.
bool CmosRtc::AlarmPassedSinceLastLook() {
  const uint64_t nowNs = clock_.Nanoseconds();
  // Whole seconds since the previous look, which is the length of the window to search.
  const uint64_t elapsed = (nowNs - lookedNs_) / kNsPerSecond;
  lookedNs_ = nowNs;
  const RtcTime alarm = Alarm();
  const uint64_t alarmSecond = alarm.hour * 3600u + alarm.minute * 60u + alarm.second;
  // A gap of a day or more must cross every time of day, so it must have crossed the alarm.
  if (elapsed >= kSecondsPerDay) return true;
  const uint64_t now = SecondOfDay(clock_.Now());
  // Seconds from the alarm forward to now, wrapping at midnight. For alarm 23:59:58, now 00:00:01
  // and elapsed 5, this is (1 + 86400 - 86398) % 86400 = 3, which is below 5, so the alarm is
  // reported.
  const uint64_t since = (now + kSecondsPerDay - alarmSecond) % kSecondsPerDay;
  return elapsed != 0 && since < elapsed;
}

}  // namespace sim
