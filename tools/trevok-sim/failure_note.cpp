#include "failure_note.h"

#include <strings.h>

#include <algorithm>

#include "driver_arguments.h"
#include "driver_trace.h"
#include "package_filter.h"
#include "tool_options.h"
#include "zenti_numbers.h"

namespace simtool {

namespace {

constexpr const char *kIniOverride = "FlashINISettings";

// A cause the tool knows, and whether the run reached the step it concerns.
struct Cause {
  std::string text;
  bool reached = true;
};

std::string ByteCount(uint64_t count) {
  std::string text = std::to_string(count) + " bytes";
  if (count >= (1u << 20) && count % (1u << 20) == 0)
    text += ", " + std::to_string(count >> 20) + " MiB";
  else if (count >= 1024 && count % 1024 == 0)
    text += ", " + std::to_string(count >> 10) + " KiB";
  return text;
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
// "--"): an option of the tool given after that reaches the driver, which
// refuses it unless it refused another word first.
std::optional<Cause> ToolOptionAmongDriverArguments(const FailedRun &run) {
  const std::vector<std::string> &arguments = run.driverArguments;
  const auto option = std::find_if(arguments.begin(), arguments.end(), IsToolOption);
  if (option == arguments.end()) return std::nullopt;
  // Only "--" lets an option of the tool begin the driver's arguments.
  const std::string began = option == arguments.begin() ? "after \"--\"" : "at " + arguments.front();
  if (run.progress.refusedArgument == *option)
    return Cause{*option + ", an option of trevok-sim, went to the driver, which refuses it as an invalid command: " +
                 "trevok-sim's options come before the driver's arguments, which began " + began};
  return Cause{*option + ", an option of trevok-sim, is among the driver's arguments, which began " + began +
                   ": trevok-sim's options come before them",
               false};
}

// Without a BIOS image the capsule goes on without settings.
std::optional<Cause> CapsuleWithoutSettings(const FailedRun &run) {
  if (!CapsuleHoldsNoSettings(run) || run.imageBytes.value_or(0) == 0) return std::nullopt;
  return Cause{
      "the capsule holds no settings (its INI slot is empty), and the driver updates a BIOS only with them: hence "
      "\"Load ini config failed!\"; --ini FILE gives the capsule a platform.ini"};
}

// -ec hands the whole EC image to 20h in one call, through buffer 1; in the
// memory the firmware reserves, that buffer does not grow.
std::optional<std::string> EcImageFault(const FailedRun &run, bool single) {
  const sim::EcFlash &ec = run.record.board->ec;
  const uint64_t bytes = *run.imageBytes;
  const std::string image = "the EC image " + run.driverArguments.front() + " (" + ByteCount(bytes) + ")";
  if (bytes == 0)
    return image + " is empty: " + (single ? "-ec" : "-ecp") + " takes an EC image of up to this board's EC flash (" +
           ByteCount(ec.Size()) + ")";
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

std::optional<Cause> EcImageNote(const FailedRun &run) {
  const bool single = HasDriverOption(run.driverArguments, "ec");
  if (run.record.capsule || !run.imageBytes || !run.record.board->ec.present ||
      (!single && !HasDriverOption(run.driverArguments, "ecp")))
    return std::nullopt;
  std::optional<std::string> fault = EcImageFault(run, single);
  if (!fault) return std::nullopt;
  return Cause{*fault, run.progress.tookEcImage};
}

// -extec:FILE updates the EC region from FILE: the image named first is no
// BIOS image there.
bool UpdatesExternalEc(const std::vector<std::string> &arguments) {
  return std::any_of(arguments.begin(), arguments.end(), [](const std::string &argument) {
    return argument.size() > 7 && (argument[0] == '-' || argument[0] == '/') &&
           strncasecmp(argument.c_str() + 1, "extec:", 6) == 0;
  });
}

// A capsule whose BIOS slot is empty updates one other component it carries.
std::optional<Cause> EmptyCapsuleBios(const FailedRun &run) {
  if (run.capsuleComponents) return std::nullopt;
  return Cause{"the BIOS slot's image (0 bytes) is empty, and the capsule carries no other image: without a BIOS "
                   "image the driver updates one component of the capsule's EC, ME or device firmware slots (--slot "
                   "NAME=FILE), and finds none; a BIOS image is one of the whole ROM, the size of this board's flash (" +
                   ByteCount(run.record.board->flash.size) + ")",
               run.progress.passedSetup};
}

// A secure board's shell run takes only a signed capsule, which its firmware
// checks whatever its size (a capsule of a whole ROM is larger than the
// flash): the driver never judges there an image by the flash's size, so a
// size is only a further fact, and one larger than the flash none at all.
std::optional<Cause> SignedCapsuleOnly(const std::string &sized, const std::string &flash, uint64_t bytes,
                                       uint64_t flashBytes) {
  if (bytes > flashBytes) return std::nullopt;
  return Cause{sized + (bytes == 0 ? "empty" : "smaller than " + flash) +
                   ": in a shell run this board takes only a signed capsule, which its firmware checks "
                   "(trevok-sample-rom --capsule makes one)",
               false};
}

// What the driver takes as a BIOS image besides one of the ROM's size: a
// region's image, when a region is selected, and in a shell run an EC image
// in front of the ROM's, under -ecb, -ecbp or -eob. A secure board's capsule
// run writes a plain image too.
std::optional<Cause> ImageNotTheFlashSize(const FailedRun &run) {
  const sim::Board &board = *run.record.board;
  const std::vector<std::string> &arguments = run.driverArguments;
  if (!run.imageBytes || *run.imageBytes == board.flash.size || MadeCall(run.record.calls, kWriteRom) ||
      HasDriverOption(arguments, "ec") || HasDriverOption(arguments, "ecp") || UpdatesExternalEc(arguments))
    return std::nullopt;
  const uint64_t bytes = *run.imageBytes;
  if (run.record.capsule && bytes == 0) return EmptyCapsuleBios(run);
  const bool reached = run.progress.judgedBiosImage;
  const std::string image = run.record.capsule ? "the BIOS slot's image" : arguments.front();
  const std::string sized = image + " (" + ByteCount(bytes) + ") is ";
  const std::string flash = "this board's flash (" + ByteCount(board.flash.size) + ")";
  if (board.secureFlash.supported && !run.record.capsule)
    return SignedCapsuleOnly(sized, flash, bytes, board.flash.size);
  if (bytes == 0)
    return Cause{sized + "empty: the driver takes a BIOS image of the whole ROM, the size of " + flash, reached};
  if (bytes < board.flash.size) {
    if (run.driver.regionsSelected) return std::nullopt;
    // A run stopped before the image never chose its regions.
    if (!reached)
      return Cause{sized + "smaller than " + flash +
                       ": the driver takes a BIOS image of the whole ROM, or a region's image when a region is "
                       "selected",
                   false};
    return Cause{sized + "smaller than " + flash +
                 ": with no region selected, the driver takes a BIOS image of the whole ROM"};
  }
  if (HasDriverOption(arguments, "ecb") || HasDriverOption(arguments, "ecbp") || HasDriverOption(arguments, "eob"))
    return std::nullopt;
  const std::string larger = sized + "larger than " + flash + ": the driver takes a BIOS image of the whole ROM";
  if (run.record.capsule)
    return Cause{larger + "; a capsule's EC image goes in its EC slot (--slot ec=FILE)", reached};
  return Cause{larger + ", with an EC image in front of it only under -ecb, -ecbp or -eob", reached};
}

// Where the run's trace is: the part of the log it appended, or, when the
// log holds none, under -sdbg the console (-sdbg shows the trace there and
// leaves the log off).
struct RunTrace {
  std::string_view text;
  std::string where;
  bool onConsole = false;
};

RunTrace TraceOf(const FailedRun &run) {
  if (HoldsTrace(run.log) || run.record.capsule || !HasDriverOption(run.driverArguments, "sdbg"))
    return {run.log, "in " + run.logFile};
  return {run.consoleText, "on its console (-sdbg)", true};
}

std::string TraceNote(const std::vector<TracedReason> &reasons, const RunTrace &trace) {
  std::string text = "the driver's trace " + trace.where + " gives, innermost first:";
  for (size_t i = 0; i < reasons.size(); ++i)
    text += std::string(i == 0 ? " " : ", ") + "\"" + reasons[i].reason + "\" (" + reasons[i].function + ")";
  return text;
}

std::string NoReasonNote(const RunTrace &trace) {
  return "the driver's trace " + trace.where + " gives no reason for the failure";
}

// -dbg switches the driver's log on from the run's start: a log without the
// trace is one the driver could not write.
std::optional<std::string> UnwrittenLogNote(const FailedRun &run) {
  if (run.record.capsule || !HasDriverOption(run.driverArguments, "dbg") || HoldsTrace(run.log)) return std::nullopt;
  return "the run was given -dbg, but the driver could not write its log " + run.logFile +
         (run.logProblem.empty() ? "" : ": " + run.logProblem);
}

// How to get the trace in the settings the run already has: the advice
// never changes what the run does. A shell run sets its log switches before
// it reads any platform.ini: there only -dbg (or -sdbg) switches it on.
std::string HowToTrace(const FailedRun &run) {
  const std::string returned = run.record.runFunction + " returned FALSE";
  const std::string goes = ": its trace then goes to " + run.logFile;
  if (!run.record.capsule) {
    if (run.packageAllowed && !PackageAllows(*run.packageAllowed, "-dbg"))
      return returned + "; for the driver's reasons a run needs -dbg (its trace then goes to " + run.logFile +
             "), which this package's option filter refuses (" +
             (run.packageAllowed->empty() ? "it allows no option" : "it allows " + *run.packageAllowed) +
             "): trevok-pack's --allowed names the options a package lets a user give (--allowed -dbg)";
    return returned + "; for the driver's reasons, run again with -dbg" + goes;
  }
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
  std::optional<Cause> known;
  if (run.record.board != nullptr)
    for (const auto cause : {ToolOptionAmongDriverArguments, CapsuleWithoutSettings, EcImageNote,
                             ImageNotTheFlashSize})
      if ((known = cause(run))) break;
  // A run stopped before the step the known cause concerns: what stopped it
  // comes first (the trace's reasons, else the console's last message, not
  // the trace's own lines), the cause last.
  const bool stopped = known && !known->reached;
  const RunTrace trace = TraceOf(run);
  const std::vector<TracedReason> reasons = FailureReasons(trace.text, run.record.runFunction);
  std::vector<std::string> notes;
  if (known && !stopped) notes.push_back(known->text);
  if (!reasons.empty())
    notes.push_back(TraceNote(reasons, trace));
  else if (stopped && !run.progress.lastMessage.empty() && !trace.onConsole)
    notes.push_back("the driver stopped where its console ends: \"" + run.progress.lastMessage + "\"");
  else if (HoldsTrace(trace.text))
    notes.push_back(NoReasonNote(trace));
  if (std::optional<std::string> unwritten = UnwrittenLogNote(run))
    notes.push_back(std::move(*unwritten));
  else if (notes.empty() && (stopped || run.record.notes.empty()))
    notes.push_back(HowToTrace(run));
  if (stopped) notes.push_back("Also: " + known->text);
  return notes;
}

}  // namespace simtool
