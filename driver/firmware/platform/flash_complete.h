// The flash-complete call (ZENTI 16h): what the firmware does after the run
// (return to the OS, shut down, reboot, S3) and how the flash ended; and the
// rule that chooses the action.
#pragma once

#include "firmware/transport/zenti_status.h"
#include "uefi/base.h"

enum CompleteAction : UINT8 {
  COMPLETE_ACTION_RETURN_TO_OS = 0,
  COMPLETE_ACTION_SHUTDOWN = 1,
  COMPLETE_ACTION_REBOOT = 2,
  COMPLETE_ACTION_S3 = 3,
};

enum CompleteStatus : UINT8 {
  COMPLETE_STATUS_AP_TERMINATED = 0,
  COMPLETE_STATUS_FLASH_ENTIRE = 1,
  COMPLETE_STATUS_FLASH_PARTIAL = 2,
};

// SetStatus_16h: no explicit action given / keep the current status.
inline constexpr UINT8 COMPLETE_NOT_GIVEN = 0xEF;

inline constexpr UINT8 FLASH_COMPLETE_ACTION_GROUP = 1;
inline constexpr UINT8 FLASH_COMPLETE_STATUS_GROUP = 2;
extern const CodeTextEntry FlashCompleteNames[];

#pragma pack(push, 1)
// Bytes 0 and 1 travel in CH and CL, bytes 2-14 in buffer 1.
struct FlashCompleteRecord {
  UINT8 ClearCmos;  // always 0
  UINT8 Action;
  CHAR8 Tag[8];     // "$FINISHI"
  UINT32 Size;      // 13, the part sent in the buffer
  UINT8 Status;
};
static_assert(sizeof(FlashCompleteRecord) == 15);
#pragma pack(pop)

BOOLEAN Zenti_16h(const FlashCompleteRecord *Record, UINT8 *Status);
// Sends CompleteAction and CompleteStatus; EndProgram calls it last.
BOOLEAN SMI_FlashComplete();
// The action from the setting, then the -r/-s/-n options, then the common
// flash answer, then an explicit Action (COMPLETE_NOT_GIVEN: none); the
// status unless it is COMPLETE_NOT_GIVEN.
VOID SetStatus_16h(UINT8 Action, UINT8 Status);
// The action after the -r, -s and -n options (the last of them tested wins).
UINT8 ApplyCompleteActionCommand(UINT8 Action);
UINT8 GetCompleteAction();
UINT8 GetCompleteStatus();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetFlashCompleteAtLoad();
