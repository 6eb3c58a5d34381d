/*
 * Arms the real-time clock alarm so that a machine shut down after flashing wakes again, using
 * direct CMOS index/data port access. SetAutoWakeup acts only when the after-flash action is
 * shutdown. It computes the wake time of day from the firmware clock, converts it to BCD when the
 * RTC is not in binary mode, and writes the alarm registers while updates are halted.
 */
#include "control/checks/auto_wakeup.h"

#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "uefi/globals.h"
#include "uefi/io.h"

namespace {

constexpr UINT16 kCmosIndexPort = 0x70;
constexpr UINT16 kCmosDataPort = 0x71;

constexpr UINT8 kRtcSeconds = 0x00;
constexpr UINT8 kRtcSecondsAlarm = 0x01;
constexpr UINT8 kRtcMinutes = 0x02;
constexpr UINT8 kRtcMinutesAlarm = 0x03;
constexpr UINT8 kRtcHours = 0x04;
constexpr UINT8 kRtcHoursAlarm = 0x05;
constexpr UINT8 kRtcStatusB = 0x0B;
constexpr UINT8 kRtcStatusC = 0x0C;

constexpr UINT8 kStatusBSet = 0x80;          // updates halted
constexpr UINT8 kStatusBAlarmEnable = 0x20;  // alarm interrupt
constexpr UINT8 kStatusBBinary = 0x04;       // binary values, not BCD

constexpr UINT32 kSecondsPerDay = 86400;
constexpr UINT32 kShutdownAction = 1;

// Packs two decimal digits into one byte: 59 becomes 0x59. Value must be below 100.
UINT8 ToBcd(UINT32 Value) { return (UINT8)((Value / 10) << 4 | Value % 10); }

}  // namespace

UINT8 ReadCmos(UINT8 Register) {
  IoWrite8(kCmosIndexPort, Register);
  return IoRead8(kCmosDataPort);
}

VOID WriteCmos(UINT8 Register, UINT8 Value) {
  IoWrite8(kCmosIndexPort, Register);
  IoWrite8(kCmosDataPort, Value);
}

BOOLEAN SetAutoWakeup(UINT32 Seconds) {
  TraceEnter("SetAutoWakeup");
  const BOOLEAN Shutdown = IniSettings.FlashComplete.Action == kShutdownAction || IsCommandFlagSet(CMD_SHUTDOWN);
  EFI_TIME Now = {};
  gRT->GetTime(&Now, NULL);
  LogMessage(LogLevelDetail, u"[AutoWakeup] enable %02d:%02d:%02d\r\n", Now.Hour, Now.Minute, Now.Second);
  if (!Shutdown) {
    TraceExit("SetAutoWakeup", u"Action NOT shutdown");
    return FALSE;
  }
  const UINT32 TimeOfDay = Now.Hour * 3600u + Now.Minute * 60u + Now.Second;
  LogMessage(LogLevelDetail, u" RTC %2d:%2d:%2d (%d)\r\n", ReadCmos(kRtcHours), ReadCmos(kRtcMinutes),
             ReadCmos(kRtcSeconds), TimeOfDay);
  // An interval of a day or more wakes at the same time of day as its
  // remainder would: the alarm registers hold a time of day only.
  UINT32 Target = TimeOfDay % kSecondsPerDay + Seconds % kSecondsPerDay;
  // Example: 23:30:00 is 84600; adding 3600 gives 88200, which wraps to 1800, that is 00:30:00.
  if (Target >= kSecondsPerDay) {
    Target -= kSecondsPerDay;
    LogMessage(LogLevelDetail, u" Day + 1 (%d)\r\n", Target);
  }
  UINT32 Hour = Target / 3600;
  UINT32 Minute = Target % 3600 / 60;
  UINT32 Second = Target % 60;
  LogMessage(LogLevelDetail, u" SET %2d:%2d:%2d (%d)\r\n", Hour, Minute, Second, Target);

  // Reading register C clears any pending RTC interrupt flags before the alarm is re-armed.
  ReadCmos(kRtcStatusC);
  const UINT8 StatusB = ReadCmos(kRtcStatusB);
  if ((StatusB & kStatusBBinary) == 0) {
    Hour = ToBcd(Hour);
    Minute = ToBcd(Minute);
    Second = ToBcd(Second);
    LogMessage(LogLevelDetail, u" BCD %2d:%2d:%2d\r\n", Hour, Minute, Second);
  }
  // The set bit stops the clock updating while the three alarm registers are written, so they
  // change together. The last write clears that bit and enables the alarm interrupt.
  WriteCmos(kRtcStatusB, StatusB | kStatusBSet);
  WriteCmos(kRtcSecondsAlarm, (UINT8)Second);
  WriteCmos(kRtcMinutesAlarm, (UINT8)Minute);
  WriteCmos(kRtcHoursAlarm, (UINT8)Hour);
  WriteCmos(kRtcStatusB, (UINT8)((StatusB | kStatusBAlarmEnable) & ~kStatusBSet));
  TraceExit("SetAutoWakeup");
  return TRUE;
}
