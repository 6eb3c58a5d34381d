// Multi-SKU capsules: the "$MULTISC" header, its entries and the BVDT of each
// image, looked up for a board's model name; the image chosen lies inside
// the capsule, and the copy that replaces the input is exactly that image.
#include <cstring>

#include "base/memory_helpers.h"
#include "firmware/images/multi_sku_capsule.h"
#include "harness/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::Firmware().handler().ClearCalls();
  fuzz::MemoryBalance Balance;
  const UINT32 Length = static_cast<UINT32>(Size);

  UINT32 Header = 0;
  if (FindMultiSkuSignature(Data, Length, &Header)) FUZZ_CHECK_LE(Header + 8ull, Size);

  for (const CHAR16 *Model : {u"TRV-14", u"TRV-15", u""}) {
    UINT32 ImageOffset = 0, ImageSize = 0;
    if (FindMultiSkuImageForModel(Data, Length, Model, &ImageOffset, &ImageSize))
      FUZZ_CHECK_LE((UINT64)ImageOffset + ImageSize, Size);
  }

  // The replacement of a run's input image (the board's model is the
  // simulated firmware's).
  UINT8 *Image = static_cast<UINT8 *>(AllocateZeroMemory(Length + 1));
  FUZZ_CHECK(Image != nullptr);
  std::memcpy(Image, Data, Size);
  UINT8 *Given = Image;
  UINT32 ImageSize = Length;
  CheckAndSetMultiSkuPackage(&Image, &ImageSize);
  if (Image != Given) FUZZ_CHECK_LE(ImageSize, Size);
  FreeMemory(&Image);
  return 0;
}
