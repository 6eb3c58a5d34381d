// Progress of a capsule-mode update, reported to the firmware's capsule
// update progress protocol as the percentage of all bytes of the capsule.
// Each writer reports its own phase and the bytes it has done; the bytes of
// the phases before it are added here.
#pragma once

#include "uefi/base.h"

// The phase of the writer that reports.
enum CapsuleProgressType : UINT32 {
  CAPSULE_PROGRESS_BIOS = 1,             // block write or PFAT
  CAPSULE_PROGRESS_DEVICE_FIRMWARE = 2,
  CAPSULE_PROGRESS_EC = 3,               // block by block after the BIOS
  CAPSULE_PROGRESS_ISH = 4,
  CAPSULE_PROGRESS_PDT = 5,
  CAPSULE_PROGRESS_IOM = 6,
  CAPSULE_PROGRESS_MGPHY = 7,
  CAPSULE_PROGRESS_TBT = 8,
  CAPSULE_PROGRESS_RETIMER = 9,
  CAPSULE_PROGRESS_NATIVE_ME = 10,
  CAPSULE_PROGRESS_EC_BINARY = 11,       // EC region of a capsule without BIOS
  CAPSULE_PROGRESS_COMPLETE = 12,
};

// Locates the protocol once; FALSE when the firmware offers none.
BOOLEAN InitCapsuleUpdateProgressProtocol();
// The total of the components written before the BIOS (EC, sub-regions,
// native ME); FALSE without the protocol.
BOOLEAN InitBinaryCapsuleUpdateProgress();
// The total of the BIOS (the ROM size when the capsule carries one) and what
// follows it (device firmware, EC); FALSE without the protocol.
BOOLEAN InitRomCapsuleUpdateProgress();
// The overall percentage for Done bytes of the phase: 0 while the total is
// 0, at most 100.
UINT8 CalculateCapsuleUpdatePercentage(UINT32 Phase, UINT32 Done);
// Computes and reports it; nothing when the protocol was never located
// (shell mode).
VOID UpdateCapsuleUpdatePercentage(UINT32 Phase, UINT32 Done);
// The device-firmware bytes written before the next record (at most the
// device-firmware slot's size).
VOID SetDeviceFirmwareSizeBase(UINT32 Bytes);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetCapsuleProgressAtLoad();
