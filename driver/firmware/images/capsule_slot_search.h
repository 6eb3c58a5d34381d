// Searches inside a capsule buffer: the secure-capsule signature, the driver
// marker and the image slots. No slot signature or capsule signature is held
// whole in the driver: each search builds its own copy at run time.
#pragma once

#include "image_slots.h"
#include "uefi/base.h"

inline constexpr UINT32 SECURE_CAPSULE_SIGNATURE_SIZE = 20;
inline constexpr UINT32 EFI_DRIVER_MARKER_SIZE = 10;

// TRUE at the first occurrence of the pattern in [Buffer, Buffer + Size), with
// the offset of its first byte and its length (either out may be NULL).
BOOLEAN FindSecureCapsuleSignature(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindEfiDriverMarker(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindBiosImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindIniImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindEcImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindMeImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindDeviceFwImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindPfatHeaderImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);
BOOLEAN FindPfatCertificateImageSlot(const VOID *Buffer, UINT32 Size, UINT32 *Offset, UINT32 *Length);

// A slot found in a capsule buffer. Data is set only when the 24-byte header
// and its DataSize bytes of data both lie inside the buffer.
struct CapsuleSlot {
  UINT32 Offset;  // of the header
  UINT32 DataSize;
  const UINT8 *Data;  // Offset + 24 inside the buffer
};

enum class CapsuleSlotState : UINT8 {
  Missing,  // no signature in the buffer
  Present,  // header and data inside (DataSize 0: present but empty)
  CutOff,   // header or data would reach past the end: counts as missing
};

// The first slot of that kind in the buffer, wherever it lies. Offset is set
// for Present and CutOff, DataSize and Data for Present only.
CapsuleSlotState FindCapsuleSlot(const VOID *Buffer, UINT32 Size, ImageSlotId Id, CapsuleSlot *Slot);
