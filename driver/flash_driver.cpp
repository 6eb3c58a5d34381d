#include "uefi/globals.h"

extern "C" EFI_STATUS EFIAPI FlashDriverEntryPoint(EFI_HANDLE ImageHandle, EFI_SYSTEM_TABLE *SystemTable) {
  UefiLibInitialize(ImageHandle, SystemTable);
  return EFI_SUCCESS;
}
