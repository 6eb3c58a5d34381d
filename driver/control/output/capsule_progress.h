// Progress of a capsule-mode update, reported to the firmware's capsule
// update progress protocol as the percentage of all bytes of the capsule.
#pragma once

#include "uefi/base.h"

// The phase of the writer that reports (1 BIOS ... 12 complete).
enum CapsuleProgressType : UINT32 {
  CAPSULE_PROGRESS_BIOS = 1,
  CAPSULE_PROGRESS_DEVICE_FIRMWARE = 2,
  CAPSULE_PROGRESS_EC = 3,
  CAPSULE_PROGRESS_EC_BINARY = 11,  // EC region of a capsule without BIOS
  CAPSULE_PROGRESS_ISH = 4,
  CAPSULE_PROGRESS_PDT = 5,
  CAPSULE_PROGRESS_IOM = 6,
  CAPSULE_PROGRESS_MGPHY = 7,
  CAPSULE_PROGRESS_TBT = 8,
  CAPSULE_PROGRESS_RETIMER = 9,
  CAPSULE_PROGRESS_NATIVE_ME = 10,
  CAPSULE_PROGRESS_COMPLETE = 12,
};

// Reports the overall percentage for Done bytes of the phase; nothing when
// the protocol was never located (shell mode).
VOID UpdateCapsuleUpdatePercentage(UINT32 Phase, UINT32 Done);
// The device-firmware bytes already written, before the next record.
VOID SetDeviceFirmwareSizeBase(UINT32 Bytes);
