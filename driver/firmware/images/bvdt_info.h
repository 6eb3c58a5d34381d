// What a BIOS image says about itself: its BVDT table (build date and time,
// version, model name) and the tagged model, version and release-date items.
#pragma once

#include "uefi/base.h"

// The table's texts: at most 25 model and 24 version characters, terminated.
inline constexpr UINT32 BVDT_MODEL_NAME_SIZE = 26;
inline constexpr UINT32 BVDT_VERSION_SIZE = 26;
inline constexpr UINT32 BVDT_LIST_SLOTS = 32;
inline constexpr UINT32 BVDT_LIST_SLOT_SIZE = 255;

// The BVDT table at the "$BVDT" tag; each part counts only with its '$'.
struct BvdtTable {
  CHAR8 Tag[5];
  CHAR8 DateMark;
  UINT8 Date[3];  // BCD: year from 2000, month, day
  CHAR8 TimeMark;
  UINT8 Time[3];  // BCD: hour, minute, second
  CHAR8 VersionMark;
  CHAR8 Version[24];
  CHAR8 ModelMark;
  CHAR8 ModelName[25];
} __attribute__((packed));
static_assert(sizeof(BvdtTable) == 64);

// Filled by GetBvdtInfoFromBuffer; every text is ASCII and terminated; list
// tokens are cut to 254 characters and lists to 32 entries. Large (about
// 16 KB): callers keep it off the stack.
struct BvdtInfo {
  UINT8 Valid;
  UINT8 BuildYear;  // 2000 + BuildYear
  UINT8 BuildMonth;
  UINT8 BuildDay;
  UINT8 BuildHour;
  UINT8 BuildMinute;
  UINT8 BuildSecond;
  UINT8 ReleaseYear;
  UINT8 ReleaseMonth;
  UINT8 ReleaseDay;
  CHAR8 DefaultModelName[BVDT_MODEL_NAME_SIZE];
  CHAR8 DefaultVersion[BVDT_VERSION_SIZE];
  CHAR8 ModelNames[BVDT_LIST_SLOTS][BVDT_LIST_SLOT_SIZE];  // slot 0: the table's, or the first listed
  CHAR8 Versions[BVDT_LIST_SLOTS][BVDT_LIST_SLOT_SIZE];
};

// TRUE when the image holds "$BVDT"; Info (optional) is zeroed first and then
// filled. The image is never written.
BOOLEAN GetBvdtInfoFromBuffer(const VOID *Image, UINT32 Size, BvdtInfo *Info);

// A BCD byte as its value.
inline constexpr UINT8 DecodeBcdByte(UINT8 Value) { return static_cast<UINT8>((Value & 0x0F) + (Value >> 4) * 10); }
