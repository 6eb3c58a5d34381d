// NRX images: the "$NRX" header, the optional "$BIS" block, the FD and the
// CRC trailer, parsed and checked. The FD lies inside the file whatever the
// sizes say (a "$BIS" certificate moves it back, never before the file's
// start), and a file whose checksums pass has both trailer CRCs right,
// computed here apart from the driver's code.
#include <cstring>

#include "firmware/images/nrx_image.h"
#include "harness/fuzz_driver.h"

namespace {

uint32_t JamCrc(const uint8_t *Data, size_t Size) {
  uint32_t Crc = 0xFFFFFFFF;
  for (size_t i = 0; i < Size; ++i) {
    Crc ^= Data[i];
    for (int Bit = 0; Bit < 8; ++Bit) Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
  }
  return Crc;
}

uint32_t U32At(const uint8_t *Data, size_t At) {
  uint32_t Value;
  std::memcpy(&Value, Data + At, sizeof(Value));
  return Value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::MemoryBalance Balance;
  const UINT32 Length = static_cast<UINT32>(Size);
  const bool Nrx = Size >= sizeof(NrxHeadStart) && std::memcmp(Data, "$NRX", 4) == 0;
  FUZZ_CHECK_EQ((ParseNrxImage(Data, Length) != FALSE), Nrx);
  FUZZ_CHECK(IsNrxImage() == (Nrx ? 1 : 0));
  const UINT8 *Fd = GetNrxFdBuffer();
  const UINT32 FdSize = GetNrxFdSize();
  if (Fd != nullptr) {
    FUZZ_CHECK(Fd >= Data && Fd <= Data + Size);
    FUZZ_CHECK_LE(FdSize, static_cast<size_t>(Data + Size - Fd));
    FUZZ_CHECK_LE(Fd + FdSize + sizeof(NrxTrailer), Data + Size);
  }
  if (Nrx && Fd == nullptr) FUZZ_CHECK_EQ(FdSize, 0u);
  const BOOLEAN Right = CheckNrxImageChecksum(Data, Length);
  if (Right) {
    FUZZ_CHECK(Fd != nullptr);
    const size_t HeaderLength = Data[4];
    FUZZ_CHECK_EQ(JamCrc(Data, Size - 4), U32At(Data, Size - 4));
    FUZZ_CHECK_EQ(JamCrc(Data + HeaderLength, Size - 8 - HeaderLength), U32At(Data, Size - 8));
  }
  return 0;
}
