// Image slots: the images a packaging tool appends to the driver file, each
// in an ImageSlot at the end of the last PE section, found once at load.
#pragma once

#include "uefi/base.h"

#pragma pack(push, 1)
// A slot header; DataSize bytes of data follow it.
struct ImageSlot {
  CHAR8 Signature[16];  // ASCII, no terminator
  UINT32 SlotLength;    // 8 + the room reserved for data; never read here
  UINT32 DataSize;      // 0: present but empty
};
#pragma pack(pop)
static_assert(sizeof(ImageSlot) == 24);

inline constexpr UINT32 kImageSlotSignatureSize = 16;

// The slots in table order, which is also the order the scan tries them.
enum class ImageSlotId : UINT8 {
  Bios,
  Ini,
  Ec,
  Ish,
  Pdt,
  Iom,
  MgPhy,
  Tbt,
  Retimer,
  RetimerParam,
  Me,
  OemId,
  PfatHeader,
  PfatCertificate,
  DeviceFw,
};
inline constexpr UINTN kImageSlotCount = 15;

// The slot scan, run once by the entry point: FALSE when the Loaded Image
// cannot be had or the BIOS or INI slot is missing. Afterwards every slot
// pointer is non-NULL (missing optional slots read as empty placeholders).
BOOLEAN InitialModuleVariable(EFI_HANDLE ImageHandle);

// One comparison step of the scan: when the Length signature bytes at the
// cursor match and the 24-byte header lies before End, stores the slot, moves
// the cursor past its data and answers TRUE. A slot whose data runs past End
// is stored as NULL (missing) and ends the scan (the cursor moves to End).
BOOLEAN MatchImageSlot(UINT8 **Cursor, UINT8 *End, const CHAR8 *Signature, UINT32 Length, ImageSlot **Slot);

// The slot's signature with its leading '$', written into 16 bytes.
VOID GetImageSlotSignature(ImageSlotId Id, CHAR8 *Signature);

ImageSlot *GetImageSlot(ImageSlotId Id);
// The data that follows a slot header.
inline UINT8 *GetImageSlotData(ImageSlot *Slot) { return reinterpret_cast<UINT8 *>(Slot) + sizeof(ImageSlot); }

BOOLEAN IsEcImagePacked();
BOOLEAN IsIshImagePacked();
BOOLEAN IsPdtImagePacked();
BOOLEAN IsIomImagePacked();
BOOLEAN IsMgphyImagePacked();
BOOLEAN IsTbtImagePacked();
BOOLEAN IsRetimerImagePacked();
BOOLEAN IsMeImagePacked();
// Both the PFAT header and the PFAT certificate hold data.
BOOLEAN IsPfatImagePacked();
BOOLEAN IsDeviceFwImagePacked();
// A capsule without BIOS: the BIOS slot is empty.
BOOLEAN IsBiosImageEmpty();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetImageSlotsAtLoad();
