// The driver's door: the entry point installs FlashEngineProtocol and the
// Component Name protocol and finds the image slots; the unload handler takes
// them away again.
#include "flash_driver.h"

#include "component_name.h"
#include "base/console.h"
#include "base/memory_helpers.h"
#include "control/run/run_setup.h"
#include "firmware/transport/smi_buffers.h"
#include "flash_engine_protocol.h"
#include "image_slots.h"
#include "state_lifetimes.h"
#include "uefi/globals.h"
#include "uefi/protocols/loaded_image.h"

namespace {

VOID UninstallEngine(EFI_HANDLE ImageHandle, BOOLEAN Installed) {
  if (Installed) gBS->UninstallProtocolInterface(ImageHandle, &gFlashEngineProtocolGuid, &gFlashEngine);
}

}  // namespace

extern "C" EFI_STATUS EFIAPI FlashDriverEntryPoint(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  // What the platform's library constructors do before an entry point runs.
  UefiLibInitialize(ImageHandle, SystemTable);

  // One engine serves every copy of the driver: a second copy installs none.
  BOOLEAN EngineInstalled = FALSE;
  VOID *Existing = NULL;
  if (EFI_ERROR(gBS->LocateProtocol(&gFlashEngineProtocolGuid, NULL, &Existing))) {
    EFI_HANDLE Handle = ImageHandle;
    EFI_STATUS Status = gBS->InstallProtocolInterface(&Handle, &gFlashEngineProtocolGuid, EFI_NATIVE_INTERFACE,
                                                      &gFlashEngine);
    if (EFI_ERROR(Status)) return Status;
    EngineInstalled = TRUE;
  }

  EFI_LOADED_IMAGE_PROTOCOL *Image = NULL;
  EFI_STATUS Status = gBS->HandleProtocol(ImageHandle, &gEfiLoadedImageProtocolGuid, reinterpret_cast<VOID **>(&Image));
  if (EFI_ERROR(Status) || Image == NULL) {
    UninstallEngine(ImageHandle, EngineInstalled);
    return EFI_ERROR(Status) ? Status : EFI_LOAD_ERROR;
  }
  Image->Unload = &FlashDriverUnload;

  EFI_HANDLE Handle = ImageHandle;
  Status = gBS->InstallProtocolInterface(&Handle, &gEfiComponentNameProtocolGuid, EFI_NATIVE_INTERFACE,
                                         &gFlashComponentName);
  if (EFI_ERROR(Status)) {
    UninstallEngine(ImageHandle, EngineInstalled);
    return Status;
  }

  if (!InitialModuleVariable(ImageHandle)) {
    PrintScreenMessage(u"Driver Initial Module Variable failed\r\n");
    gBS->UninstallProtocolInterface(ImageHandle, &gEfiComponentNameProtocolGuid, &gFlashComponentName);
    UninstallEngine(ImageHandle, EngineInstalled);
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

EFI_STATUS EFIAPI FlashDriverUnload(EFI_HANDLE ImageHandle) {
  FreeResource();
  gBS->UninstallProtocolInterface(ImageHandle, &gEfiComponentNameProtocolGuid, &gFlashComponentName);
  // What the runs kept for the rest of the load (the image read, the update
  // buffer, the settings texts, the ROM map lists, the channel's page
  // buffers) goes with the driver. A copy that holds no engine ran nothing:
  // it leaves the memory alone (in the host build the copies share their
  // globals).
  if (!EFI_ERROR(gBS->UninstallProtocolInterface(ImageHandle, &gFlashEngineProtocolGuid, &gFlashEngine))) {
    FreeSmiPageBuffers();
    FreeAllTrackedMemory();
    // The next load starts with every module variable as the image holds it.
    ResetLoadState();
  }
  return EFI_SUCCESS;
}
