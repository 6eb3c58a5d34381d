#include "sim_run.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "board_profile.h"
#include "console_view.h"
#include "front_end/front_end.h"
#include "key_input.h"
#include "run_summary.h"
#include "sim/firmware/flash_store.h"
#include "sim/firmware/simulated_firmware.h"
#include "sim/uefi/utf.h"

namespace simtool {

namespace {

// Where a run that copies its capsule to a system partition leaves it.
constexpr const char *kEspCapsuleFile = "EFI\\Pelmor\\torvane.bin";

std::optional<std::vector<uint8_t>> ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Display Resolve(Display display) {
  if (display != Display::Auto) return display;
  return StandardOutputCanShowScreen() ? Display::Screen : Display::Plain;
}

std::unique_ptr<ConsoleView> MakeView(Display display, sim::ConsoleOut &console, std::FILE *out) {
  switch (display) {
    case Display::Screen: return std::make_unique<ScreenConsoleView>(console, out);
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

  std::error_code ignored;
  if (!std::filesystem::is_directory(options.directory, ignored))
    return fail(options.directory.string() + ": not a directory");

  image_slots::SlotArea slots;
  for (const auto &[id, file] : options.slotFiles) {
    std::optional<std::vector<uint8_t>> data = ReadFile(file);
    if (!data) return fail(file.string() + ": cannot be read");
    slots.setData(id, std::move(*data));
  }

  RunRecord record;
  record.boardDescription = profile.description;
  // On the painted screen a message would land among the console's cells:
  // there the summary (or the end of the run) gives them.
  const Display display = Resolve(options.display);
  const bool holdProblems = display == Display::Screen;
  auto problem = [&record, holdProblems, err](const std::string &message) {
    record.problems.push_back(message);
    if (!holdProblems) std::fprintf(err, "trevok-sim: %s\n", message.c_str());
  };
  sim::SetFailureHandler([&problem](const std::string &message) { problem("simulated platform: " + message); });

  int exitCode;
  {
    front_end::FrontEnd frontEnd([&problem](const std::string &message) { problem("front end: " + message); });
    sim::SimulatedFirmware firmware(frontEnd.Platform(), profile.board);
    sim::Volume &volume =
        frontEnd.AddVolume(std::filesystem::canonical(options.directory, ignored), options.device);
    for (const auto &[kind, directory] : options.extraVolumes) {
      if (!std::filesystem::is_directory(directory, ignored)) return fail(directory.string() + ": not a directory");
      frontEnd.AddVolume(std::filesystem::canonical(directory, ignored), kind);
    }

    std::unique_ptr<ConsoleView> view = MakeView(display, frontEnd.Console(), out);
    KeyFeeder keys(frontEnd.Keys(), options.keys, options.readStandardInput, [&view] {
      if (view) view->Sync();
    });

    const sim::LoadResult load = frontEnd.LoadDriver(slots);
    if (load.status != EFI_SUCCESS || !frontEnd.HasAllFunctions()) {
      if (view) view->Finish();
      sim::SetFailureHandler({});
      char status[32];
      std::snprintf(status, sizeof status, "%llX", static_cast<unsigned long long>(load.status));
      return fail("the driver did not load (status " + std::string(status) + ")" +
                  (load.refusal.empty() ? "" : ": " + load.refusal));
    }

    front_end::ShellSetup setup;
    setup.volume = &volume;
    setup.frontEndName = options.frontEndName;
    for (const std::string &argument : options.driverArguments) setup.arguments.push_back(sim::Utf16(argument));

    record.flashBefore = sim::FlashImage(firmware.board().flash);
    // The image named first on the driver's command line, to compare the flash with.
    if (!options.driverArguments.empty() && !options.driverArguments[0].starts_with('-') &&
        !options.driverArguments[0].starts_with('/')) {
      if (std::optional<std::filesystem::path> host = volume.HostPath(options.driverArguments[0])) {
        std::optional<std::vector<uint8_t>> image = ReadFile(*host);
        if (image && image->size() == firmware.board().flash.size) {
          record.imageName = options.driverArguments[0];
          record.image = std::move(*image);
        }
      }
    }

    const uint64_t start = frontEnd.Platform().Clock().Nanoseconds();
    record.shellFlashMainResult = frontEnd.RunShell(setup);
    record.virtualNs = frontEnd.Platform().Clock().Nanoseconds() - start;
    if (view) view->Finish();

    record.calls = firmware.handler().Calls();
    for (const auto &each : frontEnd.Platform().Volumes())
      if (std::optional<std::filesystem::path> file = each->HostPath(kEspCapsuleFile))
        record.espCapsuleFiles.push_back(file->string());
    record.board = &firmware.board();
    record.keysRead = frontEnd.Keys().KeysConsumed();
    const sim::CmosRtc &rtc = frontEnd.Platform().Rtc();
    if (rtc.AlarmWrites() != 0) {
      record.wakeAlarm = rtc.Alarm();
      record.wakeAlarmEnabled = (rtc.StatusB() & sim::CmosRtc::kAlarmEnable) != 0;
    }
    if (options.summary) {
      const std::string summary = FormatSummary(record);
      std::fputs(summary.c_str(), out);
      std::fflush(out);
    } else if (holdProblems) {
      for (const std::string &message : record.problems) std::fprintf(err, "trevok-sim: %s\n", message.c_str());
    }
    exitCode = !record.problems.empty() ? kSimulatorProblem : record.shellFlashMainResult ? kRunTrue : kRunFalse;
  }
  sim::SetFailureHandler({});
  return exitCode;
}

}  // namespace simtool
