// The two rules that compare a new BIOS version with the current one: the
// default rule (numbers between dots, letters dropped) and the rule of a
// [BIOSVersionFormat] format text (N exact, T without case, X and . ignored,
// D optional).
#pragma once

#include "uefi/base.h"

// The result of a model or version comparison.
enum PlatformCheckResult : UINT8 {
  VERSION_SAME = 0x00,
  VERSION_NEWER = 0x01,
  VERSION_OLDER = 0x02,
  VERSION_INVALID = 0x03,           // no comparison possible; passes
  VERSION_NOT_ALLOWED_BY_BIOS = 0x06,
  VERSION_SAME_NOT_ALLOWED = 0x07,
  VERSION_FORMAT_INVALID = 0x08,
  VERSION_ZENTI_FAILED = 0x09,
  MODEL_MATCH = 0x00,
  MODEL_NOT_MATCH = 0x01,
  MODEL_NO_LIST_MATCH = 0x02,
};

inline constexpr UINT8 CHECK_RESULT_GROUP_MODEL = 1;
inline constexpr UINT8 CHECK_RESULT_GROUP_VERSION = 2;

// Working copies hold at most this many characters of a version; longer
// texts are cut.
inline constexpr UINT32 VERSION_WORK_CHARS = 254;

// VERSION_SAME, VERSION_NEWER or VERSION_OLDER of New against Current.
UINT8 BiosVerCmp(const CHAR8 *NewVersion, const CHAR8 *CurrentVersion);
// The same by Format, or VERSION_FORMAT_INVALID for a length outside the
// format's or a character it does not know. Format is a working copy: the
// rule may change it.
UINT8 BiosVerFmtCmp(CHAR8 *Format, const CHAR8 *NewVersion, const CHAR8 *CurrentVersion);

// The detail log's name of a result (group 1 model, 2 version).
const CHAR16 *PlatformCheckResultName(UINT8 Group, UINT8 Result);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetVersionCompareAtLoad();
