/*
 * Finds patterns in a capsule buffer. The secure-capsule signature and each slot signature are
 * built in a local array before each search, while the driver marker is searched as it is stored.
 * Every finder hands its pattern to FindSignature, and the slot finders differ only in the
 * ImageSlotId they pass. FindCapsuleSlot also reads the ImageSlot header at the found offset and
 * reports the data only when both header and data fit in the buffer.
 */
#include "firmware/images/capsule_slot_search.h"

#include "base/memory_helpers.h"

namespace {

// "$QTW" and the capsule GUID DDA13833-C342-4EAE-B5C9-C2D7D613DBB8 in UEFI
// byte order, kept with '~' so that the driver file never holds it whole.
constexpr UINT8 kStoredSecureCapsuleSignature[SECURE_CAPSULE_SIGNATURE_SIZE] = {
    '~', 'Q', 'T', 'W', 0x33, 0x38, 0xA1, 0xDD, 0x42, 0xC3, 0xAE, 0x4E, 0xB5, 0xC9, 0xC2, 0xD7, 0xD6, 0x13, 0xDB, 0xB8,
};

// Builds the slot's signature on the stack from its id on every call. The NULL check comes after
// the build, so a NULL buffer never reaches FindSignature.
BOOLEAN FindSlotSignature(const VOID *Buffer, UINT32 Size, ImageSlotId Id, UINT32 *Offset, UINT32 *Length) {
  CHAR8 Signature[kImageSlotSignatureSize];
  GetImageSlotSignature(Id, Signature);
  if (Buffer == NULL) return FALSE;
  return FindSignature(Buffer, Size, Signature, kImageSlotSignatureSize, Offset, Length);
}

}  // namespace

// Every copy of the driver carries the marker followed by its version, so a
// capsule that embeds the driver can be told by it.
extern const CHAR8 EfiDriverVersionMarker[];
// The used attribute keeps the array even where nothing refers to it. The searches compare only
// its first EFI_DRIVER_MARKER_SIZE (10) bytes, so the characters after them may differ between
// copies.
__attribute__((used)) const CHAR8 EfiDriverVersionMarker[] = "K#EFI#DRV_1.2d";

BOOLEAN FindSecureCapsuleSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  UINT8 Signature[SECURE_CAPSULE_SIGNATURE_SIZE];
  // The prefix is set only on this local copy, after the copy is made, so the stored table keeps
  // its '~'.
  CopyBuffer(Signature, kStoredSecureCapsuleSignature, sizeof(Signature));
  SetSignaturePrefix(reinterpret_cast<CHAR8 *>(Signature));
  if (Buffer == NULL) return FALSE;
  return FindSignature(Buffer, Size, Signature, sizeof(Signature), Offset, Length);
}

BOOLEAN FindEfiDriverMarker(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  if (Buffer == NULL) return FALSE;
  return FindSignature(Buffer, Size, EfiDriverVersionMarker, EFI_DRIVER_MARKER_SIZE, Offset, Length);
}

BOOLEAN FindBiosImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindSlotSignature(Buffer, Size, ImageSlotId::Bios, Offset, Length);
}
BOOLEAN FindIniImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindSlotSignature(Buffer, Size, ImageSlotId::Ini, Offset, Length);
}
BOOLEAN FindEcImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindSlotSignature(Buffer, Size, ImageSlotId::Ec, Offset, Length);
}
BOOLEAN FindMeImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindSlotSignature(Buffer, Size, ImageSlotId::Me, Offset, Length);
}
BOOLEAN FindDeviceFwImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindSlotSignature(Buffer, Size, ImageSlotId::DeviceFw, Offset, Length);
}
BOOLEAN FindPfatHeaderImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindSlotSignature(Buffer, Size, ImageSlotId::PfatHeader, Offset, Length);
}
BOOLEAN FindPfatCertificateImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length) {
  return FindSlotSignature(Buffer, Size, ImageSlotId::PfatCertificate, Offset, Length);
}

CapsuleSlotState FindCapsuleSlot(const VOID *Buffer, UINT32 Size, ImageSlotId Id, CapsuleSlot *Slot) {
  CapsuleSlot Found = {};
  if (!FindSlotSignature(Buffer, Size, Id, &Found.Offset, NULL)) return CapsuleSlotState::Missing;
  // Slot receives the offset before the size checks, so a caller also learns where a CutOff slot
  // starts.
  if (Slot != NULL) *Slot = Found;
  const UINT64 Room = static_cast<UINT64>(Size) - Found.Offset;
  if (Room < sizeof(ImageSlot)) return CapsuleSlotState::CutOff;
  ImageSlot Header;
  CopyBuffer(&Header, static_cast<const UINT8 *>(Buffer) + Found.Offset, sizeof(Header));
  // The sum is taken in 64 bits so that a DataSize near 4 GiB cannot wrap. For example, Room 0x100
  // and DataSize 0xF0 give 24 + 0xF0 = 0x108 > 0x100, which is CutOff.
  if (sizeof(ImageSlot) + static_cast<UINT64>(Header.DataSize) > Room) return CapsuleSlotState::CutOff;
  Found.DataSize = Header.DataSize;
  Found.Data = static_cast<const UINT8 *>(Buffer) + Found.Offset + sizeof(ImageSlot);
  if (Slot != NULL) *Slot = Found;
  return CapsuleSlotState::Present;
}
