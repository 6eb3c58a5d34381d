// The common-flash permission (ZENTI 44h): the firmware decides whether the
// flash may go on and what happens after it. The tool sends the power state,
// the current and new BIOS versions and model names (buffer 1) and the
// [CommonFlash] switch words (buffer 2); the answer comes back in buffer 2.
#pragma once

#include "firmware/platform/common_flash_answer.h"
#include "uefi/base.h"

inline constexpr UINT32 COMMON_FLASH_VERSION_SIZE = 100;
inline constexpr UINT32 COMMON_FLASH_MODEL_SIZE = 300;
inline constexpr UINT32 COMMON_FLASH_REQUEST_SIZE = 1024;

#pragma pack(push, 1)
// What FuncCommonFlash gathers and Zenti_44h encodes. A text ends at its
// first NUL or at its field's width.
struct CommonFlashValues {
  UINT8 AcPresent;
  UINT8 BatteryPresent;
  UINT8 BatteryPercent;  // 0 without a battery
  CHAR8 CurrentVersion[COMMON_FLASH_VERSION_SIZE];
  CHAR8 NewVersion[COMMON_FLASH_VERSION_SIZE];
  CHAR8 CurrentModelName[COMMON_FLASH_MODEL_SIZE];
  CHAR8 NewModelName[COMMON_FLASH_MODEL_SIZE];
};
static_assert(sizeof(CommonFlashValues) == 803);
#pragma pack(pop)

// The request of buffer 1: seven items in tag order, each a tag, its value
// bytes and FFh, zero after the last. Returns its length.
UINT32 EncodeCommonFlashRequest(const CommonFlashValues *Values, UINT8 (&Request)[COMMON_FLASH_REQUEST_SIZE]);
// The switch list of buffer 2: each word of Switches (blanks and tabs
// between) with a NUL, then FFh. List holds at least the text's length + 2
// bytes; returns the list's length.
UINT32 BuildCommonFlashSwitchList(const CHAR8 *Switches, UINT8 *List);

// One 44h call with retries; Answer (may be NULL) gets the first 6 bytes
// of buffer 2 when the firmware answered 00h.
BOOLEAN Zenti_44h(const CommonFlashValues *Values, const UINT8 *SwitchList, UINT32 ListLength,
                  CommonFlashAnswer *Answer);
// Sends 44h and keeps the answer; FALSE only when it could not be asked.
BOOLEAN FuncCommonFlash();
