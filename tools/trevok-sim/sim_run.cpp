#include "sim_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "board_profile.h"
#include "console_view.h"
#include "driver_after_run.h"
#include "driver_arguments.h"
#include "driver_progress.h"
#include "driver_trace.h"
#include "failure_note.h"
#include "front_end_name.h"
#include "front_end/front_end.h"
#include "image_slots/slots_tool.h"
#include "input_files/input_files.h"
#include "key_input.h"
#include "key_wait.h"
#include "package_filter.h"
#include "run_summary.h"
#include "sim/firmware/flash_store.h"
#include "sim/firmware/simulated_firmware.h"
#include "sim/uefi/utf.h"

namespace simtool {

namespace {

// The simulated platform's reports go to the run while it lives.
class FailureHandlerScope {
 public:
  explicit FailureHandlerScope(std::function<void(const std::string &)> handler) {
    sim::SetFailureHandler(std::move(handler));
  }
  ~FailureHandlerScope() { sim::SetFailureHandler({}); }
  FailureHandlerScope(const FailureHandlerScope &) = delete;
  FailureHandlerScope &operator=(const FailureHandlerScope &) = delete;
};

// The override variables a shell run leaves for a capsule run.
constexpr EFI_GUID kOverrideGuid = {0x382AF2BB, 0xFFFF, 0xABCD, {0xAA, 0xEE, 0xCC, 0xE0, 0x99, 0x33, 0x88, 0x77}};
constexpr const char16_t *kIniOverrideName = u"FlashINISettings";
constexpr const char16_t *kCommandOverrideName = u"FlashCommand";

std::optional<std::vector<uint8_t>> StoredOverride(const sim::Board &board, const char16_t *name) {
  const std::vector<uint8_t> *value = board.variables.Find(kOverrideGuid, name);
  if (value == nullptr) return std::nullopt;
  return *value;
}

// A capsule's EC image without a BIOS image goes to the EC region of the
// shared flash's descriptor map; the driver then only says "Update EC
// failed!" when the board has none.
constexpr uint8_t kEcDescriptorRegion = 0x05;

std::optional<std::string> EcCapsuleNote(const image_slots::SlotArea &slots, const sim::Board &board) {
  using image_slots::SlotId;
  if (!slots.data(SlotId::Bios).empty() || slots.data(SlotId::Ec).empty()) return std::nullopt;
  for (const sim::DescriptorRegion &region : board.flash.descriptorMap)
    if (region.type == kEcDescriptorRegion) return std::nullopt;
  return std::string(
      "a capsule's EC image without a BIOS image goes to the EC region of the shared flash, and this board's flash "
      "has no EC region: hence \"Update EC failed!\". An EC-only capsule needs a board whose EC lives in the "
      "shared flash (boards/shared-ec.json)");
}

bool HoldsNothing(const image_slots::SlotArea &slots) {
  for (const image_slots::SlotInfo &slot : image_slots::kSlots)
    if (!slots.data(slot.id).empty()) return false;
  return true;
}

// A capsule whose slots are all empty: no file given, or only empty ones,
// each named with its slot.
std::string EmptyCapsule(const ToolOptions &options) {
  const std::string why = "--capsule: the capsule has no image and no settings";
  if (options.slotFiles.empty())
    return why + " (its slots are empty); give --bios FILE, --ini FILE or --slot NAME=FILE";
  auto slotOf = [](image_slots::SlotId id) { return std::string(image_slots::slotInfo(id).name); };
  if (options.slotFiles.size() == 1)
    return why + ": " + input_files::ShownPath(options.slotFiles[0].second) + ", given for its " +
           slotOf(options.slotFiles[0].first) + " slot, is an empty file";
  std::string files;
  for (const auto &[id, file] : options.slotFiles)
    files += (files.empty() ? "" : ", ") + input_files::ShownPath(file) + " (" + slotOf(id) + ")";
  return why + ": the files given for its slots are all empty: " + files;
}

// An image in a slot besides the BIOS's and the settings.
bool HoldsComponents(const image_slots::SlotArea &slots) {
  for (const image_slots::SlotInfo &slot : image_slots::kSlots)
    if (slot.id != image_slots::SlotId::Bios && slot.id != image_slots::SlotId::Ini && !slots.data(slot.id).empty())
      return true;
  return false;
}

bool GivesSlot(const ToolOptions &options, image_slots::SlotId id) {
  return std::any_of(options.slotFiles.begin(), options.slotFiles.end(),
                     [id](const auto &slotFile) { return slotFile.first == id; });
}

// The largest front end's file read for its packs: the images it carries
// are slots' images.
constexpr uint64_t kMaxFrontEndBytes = 4 * image_slots::kMaxSlotBytes;

// The allowed options of the package the front end's file holds; none: it
// holds none, or there is no such file to read.
std::optional<std::string> PackageOf(const sim::Volume &volume, const std::u16string &frontEndName) {
  const std::optional<std::filesystem::path> file = volume.HostPath(sim::Utf8(DriverFrontEndFile(frontEndName).name));
  if (!file || input_files::NotRegularFile(*file)) return std::nullopt;
  try {
    return PackageAllowedOptions(input_files::ReadInputFile(*file, kMaxFrontEndBytes));
  } catch (const input_files::InputFileError &) {
    return std::nullopt;
  }
}

// Why the driver would not read its packs from the front end's file that
// --front-end names; nullopt when it would.
std::optional<std::string> FrontEndFault(const sim::Volume &volume, const ToolOptions &options) {
  const std::string name = sim::Utf8(options.frontEndName);
  if (name.empty()) return "--front-end \"\": empty file name";
  const FrontEndFile looksFor = DriverFrontEndFile(options.frontEndName);
  const std::string volumeName = input_files::ShownPath(options.directory) + " (the volume)";
  const std::string driverName = sim::Utf8(looksFor.name);
  const std::string renamed = "--front-end " + name + ": the driver looks for its front end's file as " + driverName +
                              " (" + looksFor.how + ")";
  const std::optional<std::filesystem::path> file = volume.HostPath(driverName);
  if (!file && looksFor.how.empty()) return "--front-end " + name + ": no such file in " + volumeName;
  if (!file) return renamed + ", and " + volumeName + " holds no such file";
  const std::string named = looksFor.how.empty() ? "--front-end " + name + ":" : renamed + ", which";
  if (const std::optional<std::string> why = input_files::NotRegularFile(*file))
    return named + " " + *why + " (on the volume)";
  const int readable = open(file->c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (readable < 0) return named + " cannot be read (" + std::strerror(errno) + ")";
  close(readable);
  return std::nullopt;
}

// The display asked for, or the one that fits standard output, saying why a
// terminal gets plain text.
Display Resolve(Display display, int &screenRows, std::FILE *err) {
  screenRows = sim::ConsoleOut::kRows;
  if (display != Display::Auto) return display;
  const OutputFit fit = FitStandardOutput();
  if (fit.screen) {
    screenRows = fit.rows;
    return Display::Screen;
  }
  if (!fit.why.empty()) std::fprintf(err, "trevok-sim: plain text, not the screen: %s\n", fit.why.c_str());
  return Display::Plain;
}

std::unique_ptr<ConsoleView> MakeView(Display display, int screenRows, sim::ConsoleOut &console, std::FILE *out) {
  switch (display) {
    case Display::Screen: return std::make_unique<ScreenConsoleView>(console, out, screenRows);
    case Display::Plain: return std::make_unique<PlainConsoleView>(console, out);
    default: return nullptr;
  }
}

}  // namespace

int RunTrevokSim(const ToolOptions &options, std::FILE *out, std::FILE *err) {
  auto fail = [err](const std::string &why) {
    std::fprintf(err, "trevok-sim: %s\n", why.c_str());
    return kBadInput;
  };

  BoardProfile profile;
  profile.description = "default board";
  if (options.board) {
    try {
      profile = LoadBoardProfile(*options.board);
    } catch (const ProfileError &error) {
      return fail(error.what());
    }
  }

  if (const std::optional<std::string> fault = DriverArgumentsFault(options.driverArguments)) return fail(*fault);

  image_slots::SlotArea slots;
  std::filesystem::path volumeDirectory;
  std::vector<std::pair<sim::DeviceKind, std::filesystem::path>> extraVolumes;
  try {
    input_files::CheckInputDirectory(options.directory);
    volumeDirectory = std::filesystem::canonical(options.directory);
    for (const auto &[kind, directory] : options.extraVolumes) {
      input_files::CheckInputDirectory(directory);
      extraVolumes.emplace_back(kind, std::filesystem::canonical(directory));
    }
    for (const auto &[id, file] : options.slotFiles)
      slots.setData(id, input_files::ReadInputFile(file, image_slots::kMaxSlotBytes));
  } catch (const input_files::InputFileError &error) {
    return fail(error.what());
  } catch (const std::filesystem::filesystem_error &error) {
    return fail(input_files::ShownPath(options.directory) + ": " + error.code().message());
  }
  if (options.capsule && HoldsNothing(slots)) return fail(EmptyCapsule(options));

  RunRecord record;
  record.boardDescription = profile.description;
  // On the painted screen a message would land among the console's cells:
  // there the summary (or the end of the run) gives them.
  int screenRows;
  const Display display = Resolve(options.display, screenRows, err);
  const bool holdProblems = display == Display::Screen;
  auto problem = [&record, holdProblems, err](const std::string &message) {
    record.problems.push_back(message);
    if (!holdProblems) std::fprintf(err, "trevok-sim: %s\n", message.c_str());
  };
  const FailureHandlerScope failures(
      [&problem](const std::string &message) { problem("simulated platform: " + message); });

  int exitCode;
  {
    front_end::FrontEnd frontEnd([&problem](const std::string &message) { problem("front end: " + message); });
    sim::SimulatedFirmware firmware(frontEnd.Platform(), profile.board);
    sim::Volume &volume = frontEnd.AddVolume(volumeDirectory, options.device);
    for (const auto &[kind, directory] : extraVolumes) frontEnd.AddVolume(directory, kind);
    // The image the driver is to open, when the volume holds it.
    std::optional<std::filesystem::path> image;
    if (NamesImage(options.driverArguments)) {
      image = volume.HostPath(options.driverArguments[0]);
      std::error_code ignored;
      if (image && std::filesystem::is_directory(*image, ignored))
        return fail(options.driverArguments[0] + ": is a directory on the volume, not an image file");
      // A FIFO or a device would never give the driver an image: refused here,
      // naming it, before the run.
      if (image)
        if (const std::optional<std::string> why = input_files::NotRegularFile(*image))
          return fail(options.driverArguments[0] + ": " + *why + " (on the volume, as the image file)");
    }

    // The front end's own file, when named: the driver reads its packs from
    // the file it names after it, so one it would not find is refused here
    // rather than read as none (a plain run, silently).
    if (options.frontEndGiven)
      if (const std::optional<std::string> why = FrontEndFault(volume, options)) return fail(*why);

    std::unique_ptr<ConsoleView> view = MakeView(display, screenRows, frontEnd.Console(), out);
    KeyFeeder keys(frontEnd.Keys(), options.keys, options.readStandardInput, options.defaultKey,
                   {.beforeWait =
                        [&view] {
                          if (view) view->Sync();
                        },
                    .afterKey =
                        [&view](const EFI_INPUT_KEY &key) {
                          if (view) view->KeyRead(KeyEcho(key));
                        },
                    .unanswered =
                        [&view, &problem, &frontEnd, &options] {
                          // The prompt's line ends as after an Enter: nothing was typed.
                          if (view) view->KeyRead("");
                          problem(UnansweredKeyProblem(ShownPrompt(frontEnd.Console()), options.readStandardInput));
                        }});

    const sim::LoadResult load = frontEnd.LoadDriver(slots);
    if (load.status != EFI_SUCCESS || !frontEnd.HasAllFunctions()) {
      if (view) view->Finish();
      char status[32];
      std::snprintf(status, sizeof status, "%llX", static_cast<unsigned long long>(load.status));
      return fail("the driver did not load (status " + std::string(status) + ")" +
                  (load.refusal.empty() ? "" : ": " + load.refusal));
    }

    if (options.capsule && options.progressProtocol) frontEnd.Platform().InstallCapsuleProgress();

    front_end::ShellSetup setup;
    setup.volume = &volume;
    setup.frontEndName = options.frontEndName;
    for (const std::string &argument : options.driverArguments) setup.arguments.push_back(sim::Utf16(argument));

    record.flashBefore = sim::FlashImage(firmware.board().flash);
    std::optional<uint64_t> imageBytes;
    // The image named first on the driver's command line, to compare the flash
    // (or the EC) with; one that cannot be read is the driver's to report.
    // Its size, for the notes, also when it is too large to compare.
    if (image) {
      std::error_code noSize;
      if (const uintmax_t size = std::filesystem::file_size(*image, noSize); !noSize) imageBytes = size;
      try {
        const sim::Board &board = firmware.board();
        std::vector<uint8_t> bytes = input_files::ReadInputFile(*image, uint64_t{board.flash.size} + board.ec.Size());
        if (!bytes.empty()) record.imageName = options.driverArguments[0];
        if (bytes.size() == board.flash.size)
          record.image = std::move(bytes);
        else if (board.ec.present && !bytes.empty() && bytes.size() <= board.ec.Size())
          record.ecImage = std::move(bytes);
        else if (board.ec.present && bytes.size() > board.flash.size)
          record.ecImage.assign(bytes.begin(), bytes.end() - board.flash.size);
      } catch (const input_files::InputFileError &) {
      }
    }

    // A capsule run: its BIOS slot is the image the flash is compared with.
    record.capsule = options.capsule;
    if (options.capsule) {
      record.runFunction = "UefrUzuviMain";
      const std::vector<uint8_t> &bios = slots.data(image_slots::SlotId::Bios);
      if (!bios.empty() || GivesSlot(options, image_slots::SlotId::Bios)) imageBytes = bios.size();
      if (bios.size() == firmware.board().flash.size) {
        record.imageName = "the BIOS slot's image";
        record.image = bios;
      }
      for (const char16_t *name : {kIniOverrideName, kCommandOverrideName})
        record.overrides.push_back({sim::Utf8(name), StoredOverride(firmware.board(), name), std::nullopt});
    }

    // Only what the run itself appends to the driver's log is read after it.
    const LogMark logBefore = MarkLog(volume.HostPath(kDriverLogFile));
    const uint64_t start = frontEnd.Platform().Clock().Nanoseconds();
    record.runResult = options.capsule ? frontEnd.RunCapsule() : frontEnd.RunShell(setup);
    record.virtualNs = frontEnd.Platform().Clock().Nanoseconds() - start;
    if (options.capsule) {
      for (OverrideVariable &variable : record.overrides)
        variable.after = StoredOverride(firmware.board(), sim::Utf16(variable.name).c_str());
      if (const sim::CapsuleProgress *progress = frontEnd.Platform().Progress()) record.progress = progress->Calls();
      if (std::optional<std::string> note = EcCapsuleNote(slots, firmware.board())) record.notes.push_back(*note);
    }
    if (view) view->Finish();

    record.calls = firmware.handler().Calls();
    for (const auto &each : frontEnd.Platform().Volumes())
      if (std::optional<std::filesystem::path> file = each->HostPath(sim::kEspCapsuleFile))
        record.espCapsuleFiles.push_back(file->string());
    record.board = &firmware.board();
    record.keysRead = frontEnd.Keys().KeysConsumed();
    const sim::CmosRtc &rtc = frontEnd.Platform().Rtc();
    if (rtc.AlarmWrites() != 0) {
      record.wakeAlarm = rtc.Alarm();
      record.wakeAlarmEnabled = (rtc.StatusB() & sim::CmosRtc::kAlarmEnable) != 0;
    }
    if (!record.runResult && record.problems.empty()) {
      const sim::ConsoleOut &console = frontEnd.Console();
      const std::string transcript = console.Transcript();
      std::vector<std::string> rows;
      for (int row = 0; row < sim::ConsoleOut::kRows; ++row) rows.push_back(console.Row(row));
      const std::optional<std::filesystem::path> logFile = volume.HostPath(kDriverLogFile);
      const FailedRun failed{record,
                             options.driverArguments,
                             imageBytes,
                             !slots.data(image_slots::SlotId::Ini).empty(),
                             ReadDriverAfterRun(),
                             AppendedLog(logBefore, logFile),
                             (options.directory / kDriverLogFile).lexically_normal().string(),
                             ProgressOf(record.calls, record.capsule, transcript, rows),
                             HoldsComponents(slots),
                             options.capsule ? std::nullopt : PackageOf(volume, options.frontEndName),
                             LogWriteProblem(volumeDirectory, logFile),
                             transcript};
      for (std::string &note : FailureNotes(failed)) record.notes.push_back(std::move(note));
    }
    if (options.summary) {
      const std::string summary = FormatSummary(record);
      std::fputs(summary.c_str(), out);
      std::fflush(out);
    } else {
      // Without the summary a failed run still says why.
      for (const std::string &note : record.notes) std::fprintf(err, "trevok-sim: note: %s\n", note.c_str());
      if (holdProblems)
        for (const std::string &message : record.problems) std::fprintf(err, "trevok-sim: %s\n", message.c_str());
    }
    exitCode = !record.problems.empty() ? kSimulatorProblem : record.runResult ? kRunTrue : kRunFalse;
  }
  return exitCode;
}

}  // namespace simtool
