// The CMOS real-time clock behind index port 70h and data port 71h. Its
// time registers show the virtual clock's time of day (GetTime reads the
// same clock), in BCD or binary as bit 2 (DM) of status register B says;
// the alarm registers and B keep what is written; register C reports the
// alarm flag once the time of day has passed the alarm.
#pragma once

#include <array>
#include <cstdint>

#include "sim/uefi/clock.h"

namespace sim {

struct RtcTime {
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  bool operator==(const RtcTime &) const = default;
};

class CmosRtc {
 public:
  static constexpr uint16_t kIndexPort = 0x70;
  static constexpr uint16_t kDataPort = 0x71;
  static constexpr uint8_t kStatusB = 0x0B;
  static constexpr uint8_t kStatusC = 0x0C;
  static constexpr uint8_t kSet = 0x80;         // B: updates halted
  static constexpr uint8_t kAlarmEnable = 0x20; // B: AIE
  static constexpr uint8_t kBinary = 0x04;      // B: DM
  static constexpr uint8_t kAlarmFlag = 0x20;   // C: AF

  explicit CmosRtc(VirtualClock &clock) : clock_(clock) {}

  uint8_t ReadIndex() const { return index_; }
  void WriteIndex(uint8_t value) { index_ = value & 0x7F; }  // bit 7 is the NMI mask
  uint8_t ReadData();
  void WriteData(uint8_t value);

  // The alarm as written, decoded by the mode B is in now.
  RtcTime Alarm() const;
  uint8_t Register(uint8_t index) const { return registers_[index & 0x7F]; }
  void SetStatusB(uint8_t value) { registers_[kStatusB] = value; }
  uint8_t StatusB() const { return registers_[kStatusB]; }
  // Data-port writes to the alarm registers since the start.
  uint32_t AlarmWrites() const { return alarmWrites_; }

 private:
  uint8_t Encode(uint8_t value) const;
  uint8_t Decode(uint8_t value) const;
  bool AlarmPassedSinceLastLook();

  VirtualClock &clock_;
  uint8_t index_ = 0;
  std::array<uint8_t, 128> registers_ = [] {
    std::array<uint8_t, 128> r{};
    r[kStatusB] = 0x02;  // 24-hour, BCD, no interrupts
    return r;
  }();
  uint64_t lookedNs_ = 0;
  uint32_t alarmWrites_ = 0;
};

}  // namespace sim
