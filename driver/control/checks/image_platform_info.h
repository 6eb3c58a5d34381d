// The model name and BIOS version of the image to flash (from its BVDT and
// the [Platform_Check] list), and their display beside the board's.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 IMAGE_PLATFORM_TEXT_CHARS = 256;

struct ImagePlatformInfo {
  CHAR16 ModelName[IMAGE_PLATFORM_TEXT_CHARS];
  CHAR16 Version[IMAGE_PLATFORM_TEXT_CHARS];
};
static_assert(sizeof(ImagePlatformInfo) == 1024);

// Takes the image's model name and BIOS version; FALSE without a BVDT (both
// are then "N/A").
BOOLEAN SetBvdtInfo_FD(const UINT8 *Image, UINT32 Size);
// The model name in the first 512 bytes of Out, the version in the second.
VOID GetImagePlatformInfo(VOID *Out);
// The kept record, for the checks that read or replace the image's version.
ImagePlatformInfo *ImagePlatform();
// Replaces the image's version (at most 254 characters).
VOID SetImageVersion(const CHAR8 *Version);

// The current and new model name and version lines of the shell run.
VOID ShowBiosModelAndVersion();
// The same four lines in the capsule run, always, and a blank line.
VOID ShowBiosModelAndVersionUefi();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetImagePlatformInfoAtLoad();
