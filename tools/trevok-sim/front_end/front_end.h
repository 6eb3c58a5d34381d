// The flash tool's front-end application, played against the simulated
// platform: it loads the driver with FlashDriverEntryPoint, locates
// FlashEngineProtocol, looks the nine functions up by name and drives a run
// (image handle, current directory, arguments, shell callback, the run,
// EndProgram). The tests' front end and trevok-sim are both built on it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "control/run/capsule_flash.h"
#include "control/files/command_line.h"
#include "control/files/current_directory.h"
#include "control/run/run_setup.h"
#include "control/files/shell_execute.h"
#include "control/run/shell_flash.h"
#include "control/files/volume.h"
#include "flash_engine_protocol.h"
#include "image_slots/slot_area.h"
#include "module_state.h"
#include "sim/uefi/platform.h"

namespace front_end {

// The by-name functions as the front end calls them.
struct FlashFunctions {
  decltype(&::SetCurrentDirectory) SetCurrentDirectory = nullptr;
  decltype(&::SetCommandLineArgument) SetCommandLineArgument = nullptr;
  decltype(&::SetImageHandle) SetImageHandle = nullptr;
  decltype(&::SetShellExecuteCallback) SetShellExecuteCallback = nullptr;
  decltype(&::EndProgram) EndProgram = nullptr;
  decltype(&::ShellFlashMain) ShellFlashMain = nullptr;
  decltype(&::UefrUzuviMain) UefrUzuviMain = nullptr;
  decltype(&::GetUpdateType) GetUpdateType = nullptr;
  decltype(&::IsPaused) IsPaused = nullptr;
};

// What the front end hands over before a shell-mode run.
struct ShellSetup {
  sim::Volume *volume = nullptr;             // where the front end was loaded from; NULL: no SetImageHandle
  std::u16string currentDirectory = u"fs0:\\";  // shell form; empty: no SetCurrentDirectory
  std::vector<std::u16string> arguments;     // after the front end's own name
  std::u16string frontEndName = u"TrevokFlash.efi";
  bool shellCallback = true;                 // hand over ShellCommand()
};

// A driver image for the loader: a small PE32+ file whose last section holds
// the slot area. The host build links the driver's code in, so only the
// headers and the slots of the image matter. By default all fifteen slots are
// present and empty, as the build leaves the driver file.
std::vector<uint8_t> BuildDriverImage(const image_slots::SlotArea &slots = image_slots::SlotArea());

class FrontEnd {
 public:
  // Misuse of the front end itself (no protocol, a function not found).
  using ErrorSink = std::function<void(const std::string &message)>;

  // Creates the platform. At most one front end lives at a time (the shell
  // callback has no context argument).
  explicit FrontEnd(ErrorSink onError = {});
  ~FrontEnd();
  FrontEnd(const FrontEnd &) = delete;
  FrontEnd &operator=(const FrontEnd &) = delete;

  sim::Platform &Platform() { return platform_; }
  sim::ConsoleOut &Console() { return platform_.Console(); }
  sim::ConsoleIn &Keys() { return platform_.Keys(); }
  std::string ConsoleText() { return platform_.Console().Transcript(); }
  // A volume backed by a host directory that must exist.
  sim::Volume &AddVolume(const std::filesystem::path &directory, sim::DeviceKind kind = sim::DeviceKind::Usb);

  // Loads a driver image (BuildDriverImage) with FlashDriverEntryPoint as its
  // entry; by default one with all fifteen slots present and empty.
  sim::LoadResult LoadDriver(const std::vector<uint8_t> &image);
  sim::LoadResult LoadDriver(const image_slots::SlotArea &slots = image_slots::SlotArea());
  // The installed FlashEngineProtocol (LocateProtocol); NULL when none.
  FlashEngineProtocol *Engine();
  // GetFunctionByName through the located protocol.
  VOID *Lookup(const std::u16string &name);
  // Looks up all nine; a missing one is reported. Needs a loaded driver.
  const FlashFunctions &Functions();
  // True when all nine were found.
  bool HasAllFunctions();

  // The front end's own image, loaded from the volume.
  EFI_HANDLE FrontEndImage(sim::Volume &volume);
  // The calls before a shell-mode run, in the front end's order.
  void PrepareShellRun(const ShellSetup &setup);
  // PrepareShellRun, ShellFlashMain, EndProgram: the run's result.
  bool RunShell(const ShellSetup &setup);
  // UefrUzuviMain, EndProgram.
  bool RunCapsule();

  // What the shell callback runs: each command line is recorded, then handed
  // to the handler when one is set.
  std::function<void(const std::u16string &)> shellHandler;
  // What the callback answers (the driver does not use it); nothing is run.
  EFI_STATUS shellStatus = EFI_SUCCESS;
  const std::vector<std::u16string> &ShellCommands() const { return shellCommands_; }

 private:
  static EFI_STATUS EFIAPI ShellCommand(CHAR16 *commandLine);
  void Report(const std::string &message);

  ErrorSink onError_;
  sim::Platform platform_;
  FlashFunctions functions_;
  bool functionsFound_ = false;
  bool allFound_ = false;
  std::vector<std::u16string> argumentText_;
  std::vector<CHAR16 *> argumentList_;
  std::u16string directory_;
  std::vector<std::u16string> shellCommands_;
};

}  // namespace front_end
