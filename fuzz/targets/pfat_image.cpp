// PFAT images: "$PFATHDR" and "$PFATCER" sections recognised and checked
// (signature, byte-sum checksum), then flashed on the simulated firmware:
// the geometry of both section heads, the PFAT block table over the BIOS
// region and every block sent through 41h/42h. Nothing is read outside the
// image (ASan), no block is sent past the block count, and a flash that
// succeeds had every section inside the image.
#include <cstring>

#include "firmware/images/pfat_image.h"
#include "firmware/layout/flash_part.h"
#include "firmware/update/pfat_flash.h"
#include "harness/fuzz_driver.h"

namespace {

uint32_t U32At(const uint8_t *Data, uint64_t At) {
  uint32_t Value;
  std::memcpy(&Value, Data + At, sizeof(Value));
  return Value;
}

// The byte sum up to the certificate section's end (or the image's), the
// checksum field counted as 0: computed apart from the driver's code.
bool ChecksumRight(const uint8_t *Data, size_t Size, uint64_t CertificateAt) {
  if (CertificateAt + PFAT_HEAD_SIZE > Size) return false;
  uint64_t End = CertificateAt + PFAT_HEAD_SIZE +
                 static_cast<uint64_t>(U32At(Data, CertificateAt + 12)) * U32At(Data, CertificateAt + 16);
  if (End > Size) End = Size;
  uint32_t Sum = 0;
  for (uint64_t i = 0; i < End; ++i) Sum += Data[i];
  for (uint64_t i = 0; i < 4; ++i) Sum -= Data[CertificateAt + PFAT_CHECKSUM_AT + i];
  return Sum == U32At(Data, CertificateAt + PFAT_CHECKSUM_AT);
}

// What a successful flash requires of the image, from the two heads.
void CheckFlashedImage(const uint8_t *Data, size_t Size, const PfatState &State) {
  const uint64_t HeaderAt = State.HeaderOffset, CertificateAt = State.CertificateOffset;
  FUZZ_CHECK(HeaderAt + PFAT_HEAD_SIZE <= Size && CertificateAt + PFAT_HEAD_SIZE <= Size);
  const uint64_t Count = U32At(Data, HeaderAt + 12);
  FUZZ_CHECK(Count != 0);
  FUZZ_CHECK_LE(U32At(Data, HeaderAt + 20) * Count, HeaderAt);
  FUZZ_CHECK_LE(HeaderAt + PFAT_HEAD_SIZE + U32At(Data, HeaderAt + 16) * Count, Size);
  FUZZ_CHECK_LE(CertificateAt + PFAT_HEAD_SIZE + U32At(Data, CertificateAt + 16) * Count, Size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  sim::PfatFirmware &Firmware = fuzz::Firmware().board().pfat;
  // A 1 MiB flash whose BIOS region is the whole ROM, as the PFAT tests
  // use: the seeds' blocks are taken and written.
  static const bool FlashPartRead = [] {
    sim::Board &Board = fuzz::Firmware().board();
    Board.extraData.pfatSupported = true;
    Board.flash.size = 0x100000;
    Board.flash.wholeRomMap = sim::DefaultWholeRomMap(Board.flash.size);
    return FuncGetFlashPartInfo() != FALSE;
  }();
  FUZZ_CHECK(FlashPartRead);
  fuzz::MemoryBalance Balance;
  const UINT32 Length = static_cast<UINT32>(Size);

  UINT32 Offset = 0;
  if (FindPfatHeader(Data, Length, &Offset)) FUZZ_CHECK_LE(Offset + 8ull, Size);
  const BOOLEAN Signed = ProcessPfatImage(Data, Length);
  const PfatState State = *GetPfatState();
  FUZZ_CHECK_EQ(Signed, State.Signed);
  if (State.IsPfat) FUZZ_CHECK_LE(State.HeaderOffset + 8ull, Size);
  if (Signed) {
    FUZZ_CHECK(State.IsPfat && State.CertificateOffset + 8ull <= Size);
    FUZZ_CHECK(State.ChecksumValid == (ChecksumRight(Data, Size, State.CertificateOffset) ? 1 : 0));
  }
  FUZZ_CHECK(CheckPfatImageValid() == (Signed && State.ChecksumValid));
  IsPfatSecureImage(Data, Length);

  // The flash reads the sections wherever the heads put them.
  fuzz::Firmware().handler().ClearCalls();
  Firmware.blocks.clear();
  Firmware.pendingSize.reset();
  const BOOLEAN Flashed = FuncUpdate_PFAT(Data, Length);
  if (Flashed) CheckFlashedImage(Data, Size, State);
  if (!Firmware.blocks.empty()) {
    FUZZ_CHECK(State.Signed);
    FUZZ_CHECK_LE(Firmware.blocks.size(), U32At(Data, State.HeaderOffset + 12));
  }
  return 0;
}
