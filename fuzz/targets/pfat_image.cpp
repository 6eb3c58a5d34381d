// PFAT images: "$PFATHDR" and "$PFATCER" sections with their block counts
// and sizes, recognised, checked for signature and checksum, and the secure
// form with both sections.
#include "firmware/images/pfat_image.h"
#include "harness/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::MemoryBalance Balance;
  const UINT32 Length = static_cast<UINT32>(Size);
  UINT32 Offset = 0;
  if (FindPfatHeader(Data, Length, &Offset)) FUZZ_CHECK(Offset + 8ull <= Size);
  if (ProcessPfatImage(Data, Length)) {
    FUZZ_CHECK(IsPfatImage());
    CheckPfatImageValid();
  }
  IsPfatSecureImage(Data, Length);
  return 0;
}
