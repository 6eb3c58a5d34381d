// A small UEFI shell application that plays the flash tool's front end
// against the real trevok.efi: it finds the driver's protocol, names the
// driver through its Component Name protocol, looks up the nine functions by
// name, runs a shell-mode flash run with its own arguments and prints what
// every call answered. Test code; not shipped.
#include "uefi/globals.h"
#include "uefi/print.h"
#include "uefi/strings.h"
#include "uefi/protocols/component_name.h"
#include "uefi/protocols/shell.h"

namespace {

// Used twice: to find the driver's handle and then to open the protocol on that handle.
constexpr EFI_GUID kFlashEngineProtocolGuid = {
    0x530D4469, 0x5683, 0x4EAD, {0xAF, 0x79, 0x54, 0xD1, 0x88, 0x2B, 0x8A, 0x35}};

// The protocol's one entry returns the named function's address, or null when the driver has no
// function of that name.
struct FlashEngineProtocol {
  VOID *(EFIAPI *GetFunctionByName)(const CHAR16 *Name);
};

using SetCurrentDirectoryFn = VOID(EFIAPI *)(const CHAR16 *Path);
using SetCommandLineArgumentFn = VOID(EFIAPI *)(UINTN Argc, CHAR16 **Argv);
using SetImageHandleFn = VOID(EFIAPI *)(EFI_HANDLE Handle);
using ShellExecuteCallback = VOID(EFIAPI *)(CHAR16 *CommandLine);
using SetShellExecuteCallbackFn = VOID(EFIAPI *)(ShellExecuteCallback Callback);
using EndProgramFn = VOID(EFIAPI *)();
using RunFn = BOOLEAN(EFIAPI *)();
using ByteFn = UINT8(EFIAPI *)();

// The order here must match FunctionIndex below, because functions[i] is looked up with those
// indices.
constexpr const CHAR16 *kFunctionNames[] = {
    u"SetCurrentDirectory", u"SetCommandLineArgument", u"SetImageHandle", u"SetShellExecuteCallback",
    u"EndProgram",          u"ShellFlashMain",         u"UefrUzuviMain",  u"GetUpdateType",
    u"IsPaused",
};
enum FunctionIndex { kSetDir, kSetArgs, kSetImage, kSetCallback, kEnd, kShellMain, kCapsuleMain, kUpdateType, kIsPaused };

// Set in FrontEndMain. It stays null when no shell protocol is found, and then RunShellCommand
// only prints the command line.
EFI_SHELL_PROTOCOL *gShell = nullptr;

// Handed to the driver as its shell-execute callback. The command runs in the shell against this
// image's handle, and its status is not looked at.
VOID EFIAPI RunShellCommand(CHAR16 *CommandLine) {
  Print(u"FE: shell execute [%s]\n", CommandLine);
  if (gShell != nullptr) {
    EFI_STATUS status = EFI_SUCCESS;
    gShell->Execute(&gImageHandle, CommandLine, nullptr, &status);
  }
}

// Takes the first handle that carries the protocol and frees the buffer. Returns null when the
// lookup fails or finds no handle.
EFI_HANDLE FindDriverHandle() {
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &kFlashEngineProtocolGuid, nullptr, &count, &handles)) ||
      count == 0)
    return nullptr;
  EFI_HANDLE handle = handles[0];
  gBS->FreePool(handles);
  return handle;
}

void PrintDriverName(EFI_HANDLE driver) {
  EFI_COMPONENT_NAME_PROTOCOL *name = nullptr;
  if (EFI_ERROR(gBS->HandleProtocol(driver, &gEfiComponentNameProtocolGuid, reinterpret_cast<VOID **>(&name)))) {
    Print(u"FE: no Component Name protocol on the driver handle\n");
    return;
  }
  CHAR16 *text = nullptr;
  // The language code is passed as a writable CHAR8 array.
  CHAR8 eng[] = "eng";
  EFI_STATUS status = name->GetDriverName(name, eng, &text);
  // On an error the name printed is empty, so the text pointer is never read then.
  Print(u"FE: driver name [%s] (%r)\n", EFI_ERROR(status) ? u"" : text, status);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI FrontEndMain(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  UefiLibInitialize(ImageHandle, SystemTable);
  EFI_SHELL_PARAMETERS_PROTOCOL *params = nullptr;
  // The statuses of both lookups are not checked. params may stay null, which the argument call
  // below handles by passing 0 and null.
  gBS->HandleProtocol(ImageHandle, &gEfiShellParametersProtocolGuid, reinterpret_cast<VOID **>(&params));
  gBS->LocateProtocol(&gEfiShellProtocolGuid, nullptr, reinterpret_cast<VOID **>(&gShell));

  EFI_HANDLE driver = FindDriverHandle();
  FlashEngineProtocol *engine = nullptr;
  if (driver == nullptr ||
      EFI_ERROR(gBS->HandleProtocol(driver, &kFlashEngineProtocolGuid, reinterpret_cast<VOID **>(&engine)))) {
    Print(u"FE: FlashEngineProtocol not found\n");
    return EFI_NOT_FOUND;
  }
  PrintDriverName(driver);

  // All nine functions must be found before any of them is called; otherwise the run ends with
  // EFI_NOT_FOUND.
  VOID *functions[ARRAY_SIZE(kFunctionNames)] = {};
  UINTN found = 0;
  for (UINTN i = 0; i < ARRAY_SIZE(kFunctionNames); ++i) {
    functions[i] = engine->GetFunctionByName(kFunctionNames[i]);
    if (functions[i] != nullptr) ++found;
  }
  Print(u"FE: functions found %u of %u\n", (UINT32)found, (UINT32)ARRAY_SIZE(kFunctionNames));
  if (found != ARRAY_SIZE(kFunctionNames)) return EFI_NOT_FOUND;

  // Without a shell the directory passed to the driver is null.
  const CHAR16 *cwd = gShell != nullptr ? gShell->GetCurDir(nullptr) : nullptr;
  Print(u"FE: current directory [%s]\n", cwd);
  // The image handle, directory, arguments and callback are all set before ShellFlashMain runs.
  // GetUpdateType and IsPaused are read after the run, and EndProgram is called last.
  reinterpret_cast<SetImageHandleFn>(functions[kSetImage])(ImageHandle);
  reinterpret_cast<SetCurrentDirectoryFn>(functions[kSetDir])(cwd);
  reinterpret_cast<SetCommandLineArgumentFn>(functions[kSetArgs])(params ? params->Argc : 0,
                                                                  params ? params->Argv : nullptr);
  reinterpret_cast<SetShellExecuteCallbackFn>(functions[kSetCallback])(RunShellCommand);

  BOOLEAN result = reinterpret_cast<RunFn>(functions[kShellMain])();
  Print(u"\nFE: ShellFlashMain returned %u\n", (UINT32)result);
  Print(u"FE: GetUpdateType returned %u\n", (UINT32) reinterpret_cast<ByteFn>(functions[kUpdateType])());
  Print(u"FE: IsPaused returned %u\n", (UINT32) reinterpret_cast<ByteFn>(functions[kIsPaused])());
  reinterpret_cast<EndProgramFn>(functions[kEnd])();
  Print(u"FE: EndProgram returned\n");
  return EFI_SUCCESS;
}
