// The summary trevok-sim prints after a run: the board, the run's result,
// the ZENTI calls made, what reached the simulated flash, the time, and the
// completion that EndProgram sent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/firmware/board.h"
#include "sim/firmware/zenti_call.h"
#include "sim/uefi/cmos_rtc.h"

namespace simtool {

// What the run left, gathered after EndProgram.
// One override variable as the board's store held it; no value: absent.
struct OverrideVariable {
  std::string name;
  std::optional<std::vector<uint8_t>> before, after;
};

struct RunRecord {
  std::string boardDescription;
  std::string runFunction = "ShellFlashMain";  // or UefrUzuviMain
  bool runResult = false;
  std::vector<sim::ZentiCall> calls;
  const sim::Board *board = nullptr;  // the board the firmware served, after the run
  uint64_t virtualNs = 0;             // the platform's clock over the run
  size_t keysRead = 0;                // keys the driver took
  std::vector<std::string> problems;  // what the simulated platform reported
  std::vector<uint8_t> flashBefore;   // the whole ROM before the run
  // The image file the run was given (the driver's first argument), when it
  // is as large as the ROM: the flash is compared with it after the run.
  std::string imageName;
  std::vector<uint8_t> image;
  // The RTC alarm when the run wrote it, with the alarm interrupt's state.
  std::optional<sim::RtcTime> wakeAlarm;
  bool wakeAlarmEnabled = false;
  // The EC image that file carries: the whole file when it fits the EC
  // flash, else the part before the ROM image; the EC flash is compared with it.
  std::vector<uint8_t> ecImage;
  // Capsule mode: the percentages the firmware's progress protocol was given
  // (no value: the protocol was not offered), and the override variables.
  bool capsule = false;
  std::optional<std::vector<uint8_t>> progress;
  std::vector<OverrideVariable> overrides;
  // Host paths of the capsule files on the volumes after the run.
  std::vector<std::string> espCapsuleFiles;
  // Why the run went as it did where the driver's console does not say.
  std::vector<std::string> notes;
};

// The percentages in short: "4097 figures from 0 to 100 %, never falling".
std::string ProgressText(const std::vector<uint8_t> &percentages);
// A variable's value for the summary: its text (UTF-16 or ASCII, control
// characters escaped), cut at 60 characters, with its size.
std::string OverrideValueText(const std::optional<std::vector<uint8_t>> &value);

// Blocks of the board's erase geometry where two ROM images differ (both the
// ROM's size; a shorter one counts as erased past its end).
struct BlockDifference {
  uint64_t blocks = 0;
  uint64_t bytes = 0;
};
BlockDifference DifferenceOf(const sim::FlashRom &flash, const std::vector<uint8_t> &a, const std::vector<uint8_t> &b);

// The 14h and 15h calls as block operations: a read of a block the run has
// just written is a verify, any other read a compare (or plain read).
struct FlashActivity {
  uint64_t reads = 0, readBytes = 0;  // all reads, verifies included
  uint64_t verifies = 0, verifyBytes = 0;
  uint64_t writes = 0, writeBytes = 0;
  uint64_t blocksWritten = 0;  // distinct block addresses written
  uint64_t declinedWrites = 0; // answered 29h
  uint64_t failedCalls = 0;    // 14h or 15h answered with another error
};
FlashActivity FlashActivityOf(const std::vector<sim::ZentiCall> &calls);

// The taken calls in order, "83h 10h 1Fh(01h) ...": a hook point shows its
// code, repeats are counted ("00h x3"), and a stretch of block reads and
// writes becomes one entry.
std::string CallSequence(const std::vector<sim::ZentiCall> &calls);

// The EC flash's writes (20h) and whether it now holds the image.
std::string EcFlashText(const sim::EcFlash &ec, const std::string &imageName, const std::vector<uint8_t> &image);

std::string CompleteActionName(uint8_t action);
std::string CompleteStatusName(uint8_t status);

// The 48h lines: the probe, the hand-over calls with their pieces, each
// capsule received and the firmware's verdict; empty when 48h was not asked.
std::vector<std::string> SecureFlashLines(const sim::SecureFlash &secure);

std::string FormatSummary(const RunRecord &record);

}  // namespace simtool
