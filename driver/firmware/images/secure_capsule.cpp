/*
 * Checks whether a buffer is a secure capsule and, when it is, records what it carries in the
 * shared gSecureCapsuleInfo: the EFI-driver marker, and the EC, ME, device-firmware and BIOS slots
 * with their sizes, plus data pointers for device firmware and BIOS. The getters only read that
 * record, so they answer zeros until IsSecureImageCheck has found a capsule or after
 * ResetSecureCapsuleAtLoad. The three BIOS accessors read the record only outside UEFI mode; in
 * UEFI mode they read the driver's own BIOS slot instead.
 */
#include "firmware/images/secure_capsule.h"

#include "base/log.h"
#include "base/run_mode.h"
#include "firmware/images/capsule_slot_search.h"
#include "image_slots.h"
#include "base/memory_helpers.h"

SecureCapsuleInfo gSecureCapsuleInfo = {};

namespace {

// Upper bound of the header dump; a slot that starts closer than this to the buffer end is dumped
// only up to the end.
constexpr UINT32 kCapsuleHeaderDumpBytes = 25;

// Logs the slot's header (a found slot is dumped even when empty or cut off)
// and answers the slot when it lies inside the buffer and holds data.
BOOLEAN TakeSlotWithData(const VOID *Buffer, UINT32 Size, ImageSlotId Id, const CHAR16 *Title, CapsuleSlot *Slot) {
  const CapsuleSlotState State = FindCapsuleSlot(Buffer, Size, Id, Slot);
  if (State == CapsuleSlotState::Missing) return FALSE;
  LogMessage(LogLevelDetail, Title);
  // The bytes from the slot's offset to the buffer end; e.g. Size 0x1010 and Offset 0x1000 give
  // Room 16, so 16 bytes are dumped instead of 25.
  const UINT32 Room = Size - Slot->Offset;
  DumpHexData(static_cast<const UINT8 *>(Buffer) + Slot->Offset, Room < kCapsuleHeaderDumpBytes ? Room : kCapsuleHeaderDumpBytes);
  if (State == CapsuleSlotState::CutOff) {
    LogMessage(LogLevelDetail, u" Slot runs past the end of the capsule, ignored\r\n");
    return FALSE;
  }
  // A slot that lies inside the buffer but holds no data is still logged, yet answers FALSE, so
  // the caller leaves that part of the record untouched.
  return Slot->DataSize != 0;
}

}  // namespace

BOOLEAN IsSecureImageCheck(const VOID *Buffer, UINT32 Size) {
  TraceEnter("IsSecureImageCheck");
  // Without the signature the function returns before the record is touched.
  if (!FindSecureCapsuleSignature(Buffer, Size, NULL, NULL)) {
    TraceExit("IsSecureImageCheck", u"Not a secure cpsule");
    return FALSE;
  }
  SecureCapsuleInfo &Info = gSecureCapsuleInfo;
  if (FindEfiDriverMarker(Buffer, Size, NULL, NULL)) {
    Info.EfiDriverFound = 1;
    LogMessage(LogLevelDetail, u"EFI DRV Signature found!\r\n");
  }
  // One Slot serves all four lookups; each lookup refills it before it is read.
  CapsuleSlot Slot;
  if (TakeSlotWithData(Buffer, Size, ImageSlotId::Ec, u"===== EC in capsule Header =====\r\n", &Slot)) {
    Info.EcPresent = 1;
    Info.EcSize = Slot.DataSize;
    LogMessage(LogLevelDetail, u" Secure capsule with EC (%dK)\r\n", Slot.DataSize / 1024);
  }
  if (TakeSlotWithData(Buffer, Size, ImageSlotId::Me, u"===== ME in capsule Header =====\r\n", &Slot)) {
    Info.MePresent = 1;
    Info.MeSize = Slot.DataSize;
    LogMessage(LogLevelDetail, u" Secure capsule with ME (%dK)\r\n", Slot.DataSize / 1024);
  }
  if (TakeSlotWithData(Buffer, Size, ImageSlotId::DeviceFw, u"===== Device Firmware in capsule Header =====\r\n",
                       &Slot)) {
    Info.DeviceFwPresent = 1;
    Info.DeviceFwSize = Slot.DataSize;
    Info.DeviceFwData = Slot.Data;
    LogMessage(LogLevelDetail, u" Secure capsule with device firmware (%dK)\r\n", Slot.DataSize / 1024);
  }
  // BIOS has no present flag: a nonzero BiosSize is the flag, and it is what HasBiosImage reads
  // outside UEFI mode.
  if (TakeSlotWithData(Buffer, Size, ImageSlotId::Bios, u"===== BIOS in capsule Header =====\r\n", &Slot)) {
    Info.BiosSize = Slot.DataSize;
    Info.BiosData = Slot.Data;
    // The size is in KiB, in decimal, behind a literal "0x".
    LogMessage(LogLevelDetail, u" Secure capsule with BIOS (0x%dK)\r\n", Slot.DataSize / 1024);
  }
  // These two flags are computed from the whole record, so a BIOS size left by an earlier check
  // also counts; e.g. an EC slot of 128K and BiosSize 0 give EcOnly 1, while any BIOS size gives
  // 0.
  Info.EcOnly = (Info.BiosSize == 0 && Info.EcPresent == 1) ? 1 : 0;
  Info.MeOnly = (Info.BiosSize == 0 && Info.MePresent == 1) ? 1 : 0;
  LogMessage(LogLevelDetail, u" Updata External EC region only = %d\r\n", Info.EcOnly);
  LogMessage(LogLevelDetail, u" Updata Native ME only = %d\r\n", Info.MeOnly);
  LogMessage(LogLevelDetail, u" Capsule size (0x%X)\r\n", Size);
  TraceExit("IsSecureImageCheck");
  return TRUE;
}

// Each getter returns the field as the last successful check left it.
UINT8 IsEfiDrvSignatureFound() { return gSecureCapsuleInfo.EfiDriverFound; }
UINT8 HasEcInCapsule() { return gSecureCapsuleInfo.EcPresent; }
UINT32 GetEcSizeInCapsule() { return gSecureCapsuleInfo.EcSize; }
UINT8 HasDeviceFwInCapsule() { return gSecureCapsuleInfo.DeviceFwPresent; }
UINT32 GetDeviceFwSize() { return gSecureCapsuleInfo.DeviceFwSize; }
const UINT8 *GetDeviceFwData() { return gSecureCapsuleInfo.DeviceFwData; }
UINT8 IsUpdateExternalEcOnly() { return gSecureCapsuleInfo.EcOnly; }
UINT8 IsUpdateNativeMeOnly() { return gSecureCapsuleInfo.MeOnly; }

namespace {
// The driver's own BIOS slot; NULL before the slot scan.
ImageSlot *OwnBiosSlot() { return GetImageSlot(ImageSlotId::Bios); }
}  // namespace

UINT8 HasBiosImage() {
  // In UEFI mode the slot table decides and the capsule record is ignored; before the slot scan
  // the slot is NULL, which reads as no BIOS image.
  if (IsUefiMode()) return OwnBiosSlot() != NULL && OwnBiosSlot()->DataSize != 0;
  return gSecureCapsuleInfo.BiosSize != 0;
}

UINT32 GetBiosImageSize() {
  if (IsUefiMode()) return OwnBiosSlot() != NULL ? OwnBiosSlot()->DataSize : 0;
  return gSecureCapsuleInfo.BiosSize;
}

const UINT8 *GetBiosImageData() {
  if (IsUefiMode()) return OwnBiosSlot() != NULL ? GetImageSlotData(OwnBiosSlot()) : NULL;
  return gSecureCapsuleInfo.BiosData;
}

// Clears every field, the data pointers included.
VOID ResetSecureCapsuleAtLoad() {
  ZeroVariable(gSecureCapsuleInfo);
}
