/*
 * Plays the flash tool's front end against a simulated platform. The driver image is built from a
 * slot area and loaded with FlashDriverEntryPoint, FlashEngineProtocol is located through boot
 * services, and the nine by-name functions are looked up once and cached. A shell run hands over
 * the image handle, current directory, argument list and shell callback, then calls ShellFlashMain
 * and EndProgram; a capsule run calls UefrUzuviMain and EndProgram. Functions needs a loaded
 * driver first. The static shell callback reaches its FrontEnd through a file-wide pointer that
 * the constructor sets and the destructor clears.
 */
#include "front_end/front_end.h"

#include <cstdio>
#include <type_traits>

#include "flash_driver.h"
#include "image_slots/pe_image.h"
#include "sim/uefi/utf.h"

namespace front_end {

namespace {
// The constructor sets this and the destructor clears it. A second live FrontEnd would take it
// over, and destroying either one leaves ShellCommand answering EFI_INVALID_PARAMETER.
FrontEnd *current = nullptr;  // the shell callback has no context argument
}

std::vector<uint8_t> BuildDriverImage(const image_slots::SlotArea &slots) {
  return image_slots::buildMinimalPe(slots.build());
}

FrontEnd::FrontEnd(ErrorSink onError) : onError_(std::move(onError)) { current = this; }

FrontEnd::~FrontEnd() { current = nullptr; }

void FrontEnd::Report(const std::string &message) {
  if (onError_)
    onError_(message);
  else
    std::fprintf(stderr, "front end: %s\n", message.c_str());
}

sim::Volume &FrontEnd::AddVolume(const std::filesystem::path &directory, sim::DeviceKind kind) {
  return platform_.AddVolume(directory, kind);
}

sim::LoadResult FrontEnd::LoadDriver(const std::vector<uint8_t> &image) {
  return platform_.LoadImage(image, &FlashDriverEntryPoint);
}

sim::LoadResult FrontEnd::LoadDriver(const image_slots::SlotArea &slots) { return LoadDriver(BuildDriverImage(slots)); }

FlashEngineProtocol *FrontEnd::Engine() {
  VOID *engine = nullptr;
  // A failed LocateProtocol, as before LoadDriver, gives NULL and no report here; Lookup is where
  // the absence is reported.
  if (EFI_ERROR(platform_.BootServices()->LocateProtocol(&gFlashEngineProtocolGuid, nullptr, &engine))) return nullptr;
  return static_cast<FlashEngineProtocol *>(engine);
}

VOID *FrontEnd::Lookup(const std::u16string &name) {
  FlashEngineProtocol *engine = Engine();
  if (engine == nullptr) {
    Report("FlashEngineProtocol is not installed");
    return nullptr;
  }
  return engine->GetFunctionByName(name.c_str());
}

const FlashFunctions &FrontEnd::Functions() {
  // The lookups run only once. After the first call the cached pointers and allFound_ are returned
  // as they stand, so a call made before LoadDriver leaves every entry NULL for good.
  if (functionsFound_) return functions_;
  // Starts true and is cleared by any missing name, so one absent function makes HasAllFunctions
  // false while the others are still filled in.
  allFound_ = true;
  auto find = [this](auto &slot, const std::u16string &name) {
    // The slot's own pointer type is taken from the reference, so one lambda casts the untyped
    // VOID* to each of the nine signatures.
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(Lookup(name));
    if (slot != nullptr) return;
    allFound_ = false;
    Report("by-name function missing: " + sim::Utf8(name));
  };
  find(functions_.SetCurrentDirectory, u"SetCurrentDirectory");
  find(functions_.SetCommandLineArgument, u"SetCommandLineArgument");
  find(functions_.SetImageHandle, u"SetImageHandle");
  find(functions_.SetShellExecuteCallback, u"SetShellExecuteCallback");
  find(functions_.EndProgram, u"EndProgram");
  find(functions_.ShellFlashMain, u"ShellFlashMain");
  find(functions_.UefrUzuviMain, u"UefrUzuviMain");
  find(functions_.GetUpdateType, u"GetUpdateType");
  find(functions_.IsPaused, u"IsPaused");
  functionsFound_ = true;
  return functions_;
}

bool FrontEnd::HasAllFunctions() {
  // Called only to fill functions_ and allFound_.
  Functions();
  return allFound_;
}

EFI_HANDLE FrontEnd::FrontEndImage(sim::Volume &volume) {
  sim::ImageLoadOptions options;
  options.deviceHandle = volume.Handle();
  return platform_.CreateImageHandle(options);
}

void FrontEnd::PrepareShellRun(const ShellSetup &setup) {
  if (!HasAllFunctions()) return;  // reported
  const FlashFunctions &f = Functions();
  if (setup.volume != nullptr) f.SetImageHandle(FrontEndImage(*setup.volume));
  if (!setup.currentDirectory.empty()) {
    // Kept in a member because SetCurrentDirectory receives a raw pointer that must stay valid
    // after this call returns.
    directory_ = setup.currentDirectory;
    f.SetCurrentDirectory(directory_.data());
  }
  // The list stays valid for the run: the front end owns it.
  argumentText_.clear();
  // Argument 0 is the front end's own name, so the count includes it. With two arguments,
  // SetCommandLineArgument gets 3 and a list of three pointers plus a closing NULL.
  argumentText_.push_back(setup.frontEndName);
  argumentText_.insert(argumentText_.end(), setup.arguments.begin(), setup.arguments.end());
  argumentList_.clear();
  // The pointers are taken only after argumentText_ is complete, because growing that vector could
  // move the strings' storage.
  for (std::u16string &argument : argumentText_) argumentList_.push_back(argument.data());
  argumentList_.push_back(nullptr);
  f.SetCommandLineArgument(static_cast<INT32>(argumentText_.size()), argumentList_.data());
  if (setup.shellCallback) f.SetShellExecuteCallback(&FrontEnd::ShellCommand);
}

bool FrontEnd::RunShell(const ShellSetup &setup) {
  if (!HasAllFunctions()) return false;
  // PrepareShellRun checks again, but returning here gives false instead of a run with nothing
  // handed over.
  PrepareShellRun(setup);
  const FlashFunctions &f = Functions();
  bool result = f.ShellFlashMain() != FALSE;
  // EndProgram follows every run, whatever ShellFlashMain answered.
  f.EndProgram();
  return result;
}

bool FrontEnd::RunCapsule() {
  if (!HasAllFunctions()) return false;
  const FlashFunctions &f = Functions();
  bool result = f.UefrUzuviMain() != FALSE;
  f.EndProgram();
  return result;
}

EFI_STATUS EFIAPI FrontEnd::ShellCommand(CHAR16 *commandLine) {
  if (current == nullptr || commandLine == nullptr) return EFI_INVALID_PARAMETER;
  std::u16string line(commandLine);
  current->shellCommands_.push_back(line);
  // The line is recorded before the handler runs, and the answer is shellStatus whatever the
  // handler did.
  if (current->shellHandler) current->shellHandler(line);
  return current->shellStatus;
}

}  // namespace front_end
