// Secure capsules: the signature, the driver marker and every image slot of
// a capsule file. Whatever is found lies wholly inside the buffer.
#include "firmware/images/capsule_slot_search.h"
#include "firmware/images/secure_capsule.h"
#include "harness/fuzz_driver.h"

namespace {

// True when the range from Part to Part + Length lies inside Data to Data + Size. Both pointer
// bounds are checked first, so the subtraction never goes negative, and a zero Length at the very
// end still counts as inside.
bool Inside(const uint8_t *Data, size_t Size, const UINT8 *Part, UINT64 Length) {
  return Part >= Data && Part <= Data + Size && Length <= static_cast<UINT64>(Data + Size - Part);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::MemoryBalance Balance;
  // Size is narrowed to 32 bits for the search calls, but the checks below compare against the
  // full Size.
  const UINT32 Length = static_cast<UINT32>(Size);

  // Every slot id from 0 to kImageSlotCount - 1 is searched. A Missing slot is skipped, and any
  // other state must still give an offset inside the buffer. Only a Present slot must also have
  // its data start right after the slot header and end inside the buffer.
  for (UINTN i = 0; i < kImageSlotCount; ++i) {
    CapsuleSlot Slot = {};
    const CapsuleSlotState State = FindCapsuleSlot(Data, Length, static_cast<ImageSlotId>(i), &Slot);
    if (State == CapsuleSlotState::Missing) continue;
    FUZZ_CHECK(Slot.Offset < Size);
    if (State == CapsuleSlotState::Present)
      FUZZ_CHECK(Slot.Data == Data + Slot.Offset + sizeof(ImageSlot) && Inside(Data, Size, Slot.Data, Slot.DataSize));
  }
  UINT32 Offset = 0, Found = 0;
  if (FindSecureCapsuleSignature(Data, Length, &Offset, &Found)) FUZZ_CHECK_LE(Offset + (UINT64)Found, Size);
  if (FindEfiDriverMarker(Data, Length, &Offset, &Found)) FUZZ_CHECK_LE(Offset + (UINT64)Found, Size);

  // The info record is global, so it is cleared before the check to keep an earlier input's values
  // out of these checks, and cleared again after.
  gSecureCapsuleInfo = {};
  if (IsSecureImageCheck(Data, Length)) {
    const SecureCapsuleInfo &Info = gSecureCapsuleInfo;
    FUZZ_CHECK(Info.EcSize <= Size && Info.MeSize <= Size);
    if (Info.DeviceFwPresent) FUZZ_CHECK(Inside(Data, Size, Info.DeviceFwData, Info.DeviceFwSize));
    if (Info.BiosData != nullptr) FUZZ_CHECK(Inside(Data, Size, Info.BiosData, Info.BiosSize));
  }
  gSecureCapsuleInfo = {};
  return 0;
}
