#include "failure_note.h"

#include <algorithm>

#include "driver_arguments.h"
#include "driver_trace.h"
#include "tool_options.h"

namespace simtool {

namespace {

constexpr uint8_t kWriteRom = 0x15;
constexpr const char *kIniOverride = "FlashINISettings";

std::string ByteCount(uint64_t count) {
  std::string text = std::to_string(count) + " bytes";
  if (count >= (1u << 20) && count % (1u << 20) == 0)
    text += ", " + std::to_string(count >> 20) + " MiB";
  else if (count >= 1024 && count % 1024 == 0)
    text += ", " + std::to_string(count >> 10) + " KiB";
  return text;
}

bool Took(const std::vector<sim::ZentiCall> &calls, uint8_t function) {
  return std::any_of(calls.begin(), calls.end(),
                     [function](const sim::ZentiCall &call) { return call.Taken() && call.function == function; });
}

bool HadIniOverride(const RunRecord &record) {
  return std::any_of(record.overrides.begin(), record.overrides.end(), [](const OverrideVariable &variable) {
    return variable.name == kIniOverride && variable.before.has_value();
  });
}

// With neither an INI slot nor the variable a shell run leaves, the driver
// has no settings: it goes on without them only for a capsule with no BIOS.
bool CapsuleHoldsNoSettings(const FailedRun &run) {
  return run.record.capsule && !run.capsuleIniSlot && !HadIniOverride(run.record);
}

// The driver's arguments begin at the first word without "--" (or after
// "--"): an option of the tool given after that reaches the driver.
std::optional<std::string> ToolOptionAmongDriverArguments(const FailedRun &run) {
  const std::vector<std::string> &arguments = run.driverArguments;
  const auto option = std::find_if(arguments.begin(), arguments.end(), IsToolOption);
  if (option == arguments.end()) return std::nullopt;
  // Only "--" lets an option of the tool begin the driver's arguments.
  const std::string began = option == arguments.begin() ? "after \"--\"" : "at " + arguments.front();
  return *option + ", an option of trevok-sim, went to the driver, which refuses it as an invalid command: " +
         "trevok-sim's options come before the driver's arguments, which began " + began;
}

std::optional<std::string> CapsuleWithoutSettings(const FailedRun &run) {
  if (!CapsuleHoldsNoSettings(run) || !run.imageBytes) return std::nullopt;
  return std::string(
      "the capsule holds no settings (its INI slot is empty), and the driver updates a BIOS only with them: hence "
      "\"Load ini config failed!\"; --ini FILE gives the capsule a platform.ini");
}

// -ec hands the whole EC image to 20h in one call, through buffer 1; in the
// memory the firmware reserves, that buffer does not grow.
std::optional<std::string> EcImageTooLarge(const FailedRun &run) {
  const sim::EcFlash &ec = run.record.board->ec;
  const bool single = HasDriverOption(run.driverArguments, "ec");
  if (run.record.capsule || !run.imageBytes || !ec.present || (!single && !HasDriverOption(run.driverArguments, "ecp")))
    return std::nullopt;
  const uint64_t bytes = *run.imageBytes;
  const std::string image = "the EC image " + run.driverArguments.front() + " (" + ByteCount(bytes) + ")";
  const std::optional<ReservedBuffers> &reserved = run.driver.reserved;
  const bool pastOneCall = single && reserved && bytes > reserved->first;
  const std::string oneCall = pastOneCall ? "what -ec's one call takes here (" + ByteCount(reserved->first) + ")" : "";
  if (bytes > ec.Size())
    return image + " is larger than this board's EC flash (" + ByteCount(ec.Size()) + ")" +
           (pastOneCall ? ", and than " + oneCall : "");
  if (!pastOneCall) return std::nullopt;
  return image + " is larger than " + oneCall + ": the memory the firmware reserves for the tool's buffers (" +
         ByteCount(reserved->area) + "), which does not grow, less the driver's second buffer (" +
         ByteCount(reserved->second) + "); -ecp writes the image block by block";
}

// What the driver takes as a BIOS image besides one of the ROM's size: a
// region's image, when a region is selected, and an EC image in front of
// the ROM's, under -ecb, -ecbp or -eob. A secure board's capsule is larger.
std::optional<std::string> ImageNotTheFlashSize(const FailedRun &run) {
  const sim::Board &board = *run.record.board;
  if (!run.imageBytes || *run.imageBytes == board.flash.size || Took(run.record.calls, kWriteRom) ||
      HasDriverOption(run.driverArguments, "ec") || HasDriverOption(run.driverArguments, "ecp"))
    return std::nullopt;
  const uint64_t bytes = *run.imageBytes;
  const std::string image = run.record.capsule ? "the BIOS slot's image" : run.driverArguments.front();
  const std::string sized = image + " (" + ByteCount(bytes) + ") is ";
  const std::string flash = "this board's flash (" + ByteCount(board.flash.size) + ")";
  if (bytes == 0) return sized + "empty: the driver takes a BIOS image of the whole ROM, the size of " + flash;
  if (bytes < board.flash.size) {
    if (run.driver.regionsSelected) return std::nullopt;
    return sized + "smaller than " + flash + ": with no region selected, the driver takes a BIOS image of the whole ROM";
  }
  if (board.secureFlash.supported || HasDriverOption(run.driverArguments, "ecb") ||
      HasDriverOption(run.driverArguments, "ecbp") || HasDriverOption(run.driverArguments, "eob"))
    return std::nullopt;
  return sized + "larger than " + flash +
         ": the driver takes a BIOS image of the whole ROM, with an EC image in front of it only under -ecb, -ecbp "
         "or -eob";
}

std::string TraceNote(const std::vector<TracedReason> &reasons, const std::string &logFile) {
  std::string text = "the driver's trace in " + logFile + " gives, innermost first:";
  for (size_t i = 0; i < reasons.size(); ++i)
    text += std::string(i == 0 ? " " : ", ") + "\"" + reasons[i].reason + "\" (" + reasons[i].function + ")";
  return text;
}

// How to get the trace in the settings the run already has: the advice
// never changes what the run does.
std::string HowToTrace(const FailedRun &run) {
  const std::string returned = run.record.runFunction + " returned FALSE";
  const std::string goes = ": its trace then goes to " + run.logFile;
  if (!run.record.capsule) return returned + "; for the driver's reasons, run again with -dbg" + goes;
  const std::string logOn = "\"[Log_file]\" with \"Flag=1\" and \"Level=2\"";
  if (HadIniOverride(run.record))
    return returned + "; the driver's settings were the " + kIniOverride +
           " variable a shell run left: for its reasons, switch its log on there (" + logOn + ")" + goes;
  if (run.capsuleIniSlot)
    return returned + "; for the driver's reasons, switch its log on in the capsule's settings (" + logOn +
           " in the --ini file)" + goes;
  return returned + "; the capsule holds no settings (its INI slot is empty), so the driver kept no log";
}

}  // namespace

std::vector<std::string> FailureNotes(const FailedRun &run) {
  std::vector<std::string> notes;
  if (run.record.board != nullptr)
    for (const auto cause : {ToolOptionAmongDriverArguments, CapsuleWithoutSettings, EcImageTooLarge,
                             ImageNotTheFlashSize})
      if (std::optional<std::string> note = cause(run)) {
        notes.push_back(*note);
        break;
      }
  const std::vector<TracedReason> reasons = FailureReasons(run.log, run.record.runFunction);
  if (!reasons.empty())
    notes.push_back(TraceNote(reasons, run.logFile));
  else if (HoldsTrace(run.log))
    notes.push_back("the driver's trace in " + run.logFile + " gives no reason for the failure");
  else if (notes.empty() && run.record.notes.empty())
    notes.push_back(HowToTrace(run));
  return notes;
}

}  // namespace simtool
