#include "failure_note.h"

#include <algorithm>
#include <optional>

#include "driver_arguments.h"
#include "driver_trace.h"

namespace simtool {

namespace {

constexpr uint8_t kWriteRom = 0x15;
constexpr uint8_t kEcWrite = 0x20;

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

// -ec hands the whole EC image to 20h in one call, through the firmware's
// reserved memory when the firmware reserves some; that memory does not grow.
std::optional<std::string> EcImageTooLargeForOneCall(const FailedRun &run) {
  const sim::Board &board = *run.record.board;
  const sim::ReservedMemory &reserved = board.reservedMemory;
  if (run.record.capsule || !HasDriverOption(run.driverArguments, "ec") || Took(run.record.calls, kEcWrite) ||
      reserved.source == sim::ReservedMemory::Source::None || run.imageBytes <= reserved.commandSize)
    return std::nullopt;
  return "the EC image " + run.driverArguments[0] + " (" + ByteCount(run.imageBytes) +
         ") is larger than the memory the firmware reserves for the tool's buffers (" + ByteCount(reserved.commandSize) +
         "), which does not grow: -ec sends the image in one call and cannot take it; -ecp writes it block by block";
}

// A BIOS image is the whole ROM; a smaller one (not an EC image the board's
// EC could take) is refused before any block is written.
std::optional<std::string> ImageNotTheFlashSize(const FailedRun &run) {
  const sim::Board &board = *run.record.board;
  if (run.imageBytes == 0 || run.imageBytes >= board.flash.size || !run.record.ecImage.empty() ||
      Took(run.record.calls, kWriteRom))
    return std::nullopt;
  const std::string image = run.record.capsule ? "the BIOS slot's image" : run.driverArguments[0];
  return image + " is " + ByteCount(run.imageBytes) + ", not the size of this board's flash (" + ByteCount(board.flash.size) +
         "): the driver takes a BIOS image of the whole ROM";
}

std::string TraceNote(const std::vector<TracedReason> &reasons, const std::string &logFile) {
  std::string text = "the driver's trace in " + logFile + " gives, innermost first:";
  for (size_t i = 0; i < reasons.size(); ++i)
    text += std::string(i == 0 ? " " : ", ") + "\"" + reasons[i].reason + "\" (" + reasons[i].function + ")";
  return text;
}

std::string HowToTrace(const FailedRun &run) {
  const std::string returned = run.record.runFunction + " returned FALSE";
  if (run.record.capsule)
    return returned + "; for the driver's reasons, switch its log on in the capsule's settings (\"[Log_file]\" "
                      "with \"Flag=1\" and \"Level=2\" in the --ini file): its trace then goes to " + run.logFile;
  return returned + "; for the driver's reasons, run again with -dbg: its trace then goes to " + run.logFile;
}

}  // namespace

std::vector<std::string> FailureNotes(const FailedRun &run) {
  std::vector<std::string> notes;
  if (run.record.board != nullptr)
    for (const auto cause : {EcImageTooLargeForOneCall, ImageNotTheFlashSize})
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
