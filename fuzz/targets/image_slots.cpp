// The image-slot scan of the driver's own file: the input is the loaded
// image (PE headers and the slot section). A scan that succeeds leaves every
// slot pointer set, each slot with its data inside the image.
#include <cstring>
#include <vector>

#include "harness/fuzz_driver.h"
#include "image_slots.h"
#include "uefi/globals.h"
#include "uefi/protocols/loaded_image.h"

namespace {

// A Loaded Image protocol on a handle of its own, pointed at each input.
EFI_LOADED_IMAGE_PROTOCOL *LoadedImage(EFI_HANDLE *Handle) {
  static EFI_LOADED_IMAGE_PROTOCOL Image = {};
  static EFI_HANDLE Installed = nullptr;
  if (Installed == nullptr &&
      EFI_ERROR(gBS->InstallProtocolInterface(&Installed, &gEfiLoadedImageProtocolGuid, EFI_NATIVE_INTERFACE, &Image)))
    fuzz::Fail("no Loaded Image handle");
  *Handle = Installed;
  return &Image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Driver();
  fuzz::MemoryBalance Balance;
  EFI_HANDLE Handle = nullptr;
  EFI_LOADED_IMAGE_PROTOCOL *Image = LoadedImage(&Handle);
  std::vector<uint8_t> Copy(Data, Data + Size);
  Image->ImageBase = Copy.data();
  Image->ImageSize = Size;

  if (InitialModuleVariable(Handle)) {
    const uint8_t *Begin = Copy.data(), *End = Copy.data() + Size;
    for (UINTN i = 0; i < kImageSlotCount; ++i) {
      ImageSlot *Slot = GetImageSlot(static_cast<ImageSlotId>(i));
      FUZZ_CHECK(Slot != nullptr);
      const auto *At = reinterpret_cast<const uint8_t *>(Slot);
      // Missing optional slots are the driver's own empty placeholders.
      if (At < Begin || At >= End) {
        FUZZ_CHECK_EQ(Slot->DataSize, 0u);
        continue;
      }
      FUZZ_CHECK_GE(static_cast<UINT64>(End - At), sizeof(ImageSlot) + static_cast<UINT64>(Slot->DataSize));
    }
  }
  // The next reader finds the driver's slots as they were loaded, not this input's.
  Image->ImageBase = nullptr;
  Image->ImageSize = 0;
  return 0;
}
