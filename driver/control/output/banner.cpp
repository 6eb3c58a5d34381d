/*
 * Prints the title and version banner with either the shell or the capsule version. When asked, it
 * adds the shared minor part.
 */
#include "control/output/banner.h"

#include "base/console.h"
#include "uefi/memory.h"
#include "uefi/print.h"

static constexpr const CHAR16 *SHELL_VERSION = u"2.06";
static constexpr const CHAR16 *CAPSULE_VERSION = u"2.00.10";
static constexpr const CHAR16 *MINOR_VERSION = u"00";

static constexpr UINT32 VERSION_TEXT_CHARS = 80;

VOID ShowBannerWithVersion(UINT8 WithMinor, const CHAR16 *Version, const CHAR16 *Minor) {
  // A version longer than the 79 chars the buffer holds is cut by UnicodeSPrint.
  CHAR16 Text[VERSION_TEXT_CHARS] = {};
  UnicodeSPrint(Text, sizeof(Text), u"%s", Version);
  // Only exactly 1 adds the minor part: "2.06" becomes "2.06.00".
  if (WithMinor == 1) {
    ZeroMem(Text, sizeof(Text));
    UnicodeSPrint(Text, sizeof(Text), u"%s.%s", Version, Minor);
  }
  PrintScreenMessage(u"\r\n\r\n                Pelmor KESTRO Flash Utility Version %s\r\n"
                     u"      Copyright (c) Pelmor. All rights reserved.\r\n\r\n\r\n",
                     Text);
}

VOID ShowUtilityBanner(UINT8 WithMinor) {
  ShowBannerWithVersion(WithMinor, SHELL_VERSION, MINOR_VERSION);
}

VOID ShowCapsuleUtilityBanner(UINT8 WithMinor) {
  ShowBannerWithVersion(WithMinor, CAPSULE_VERSION, MINOR_VERSION);
}
