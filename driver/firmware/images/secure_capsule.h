// The secure capsule given as the input image: what it carries, recorded
// once in SecureCapsuleInfo, and the BIOS-image accessors of both run modes.
#pragma once

#include "uefi/base.h"

struct SecureCapsuleInfo {
  UINT8 EfiDriverFound;
  UINT8 EcPresent;
  UINT8 MePresent;
  UINT8 DeviceFwPresent;
  UINT32 BiosSize;
  UINT32 EcSize;
  UINT32 MeSize;
  UINT32 DeviceFwSize;
  UINT8 EcOnly;
  UINT8 MeOnly;
  const UINT8 *DeviceFwData;  // inside the caller's capsule buffer
  const UINT8 *BiosData;
};

// Zero at load; each check only sets flags and replaces the slots it finds
// with data, so it keeps what an earlier check found for the slots it lacks.
extern SecureCapsuleInfo gSecureCapsuleInfo;

// TRUE when the buffer holds the secure-capsule signature; fills
// gSecureCapsuleInfo. Slots whose header or data would reach past the buffer
// count as missing. FALSE leaves the record as it was.
BOOLEAN IsSecureImageCheck(const VOID *Buffer, UINT32 Size);

UINT8 IsEfiDrvSignatureFound();
UINT8 HasEcInCapsule();
UINT32 GetEcSizeInCapsule();
UINT8 HasDeviceFwInCapsule();
UINT32 GetDeviceFwSize();
const UINT8 *GetDeviceFwData();
UINT8 IsUpdateExternalEcOnly();
UINT8 IsUpdateNativeMeOnly();

// Capsule mode: the driver's own BIOS slot; shell mode: the checked capsule.
UINT8 HasBiosImage();
UINT32 GetBiosImageSize();
const UINT8 *GetBiosImageData();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetSecureCapsuleAtLoad();
