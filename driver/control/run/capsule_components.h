// The components of a capsule other than the BIOS, written from the image
// slots by the capsule-mode run: the ME sub-regions, native ME and the EC.
#pragma once

#include "image_slots.h"
#include "uefi/base.h"

// One ME sub-region of a capsule, in the order they are written.
struct CapsuleSubRegion {
  ImageSlotId Slot;
  UINT8 UpdateType;
  const CHAR16 *WithoutBiosLine;  // logged when written by a capsule without BIOS
  const CHAR16 *FailureReason;    // the run's trace reason when its write fails
  BOOLEAN (*Write)(const UINT8 *Data, UINT32 Size);  // pauses for a key when it fails
};
extern const CapsuleSubRegion kCapsuleSubRegions[6];

// The slot holds data.
BOOLEAN IsSlotPacked(ImageSlotId Slot);
// Writes one sub-region from its slot, pausing for a key when it fails.
BOOLEAN WriteCapsuleSubRegion(const CapsuleSubRegion &SubRegion);
// Writes the native ME slot with the OEM ID slot, pausing for a key when it
// fails.
BOOLEAN WriteCapsuleNativeMe();
// The "Loading ... Image: Done" lines of the images a capsule carries.
VOID ShowCapsuleLoadingLines();

// The run of a capsule whose BIOS slot is empty: one kind of component only.
// Sets the completion (FALSE: "Return To OS", "AP Terminated"; TRUE: the
// action kept, "Flash Partial").
BOOLEAN UpdateBinaryWithoutBios();
// The EC step after the BIOS: the kept EC data, block by block or in one
// call as [UpdateEC] Progress_Bar says; TRUE when the capsule has no EC.
BOOLEAN UefiUpdateEc();
