// NRX images: the "$NRX" header, the optional "$BIS" block, the FD and the
// CRC trailer, parsed and checked.
#include "firmware/images/nrx_image.h"
#include "harness/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::MemoryBalance Balance;
  const UINT32 Length = static_cast<UINT32>(Size);
  if (ParseNrxImage(Data, Length)) {
    FUZZ_CHECK(IsNrxImage());
    CheckNrxImageChecksum(Data, Length);
  }
  return 0;
}
