/*
 * Prompts of the version check on a Quor platform: a firmware veto message and a confirmation that
 * waits for 'Y'. Both paths that stop the flash end in EndWithoutUpdate, which pauses and then
 * prints that no update was done. The board's version text is fetched into the file-level
 * QuorBoardInfo just before it is shown; ResetQuorPromptsAtLoad zeroes it.
 */
#include "control/checks/quor_prompts.h"

#include "control/checks/image_platform_info.h"
#include "control/checks/version_compare.h"
#include "control/command_line/command_table.h"
#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/platform/hook_points.h"
#include "firmware/platform/platform_info.h"

namespace {

// ASCII lower-case letters lie 0x20 above their upper-case forms ('Y' 0x59, 'y' 0x79), so Letter
// must be given in upper case.
constexpr CHAR16 kLowerCaseOffset = 0x20;

// The board's texts, kept off the stack.
PlatformInfo QuorBoardInfo = {};

// The pause comes first, so the message before it stays readable until it ends.
VOID EndWithoutUpdate() {
  PauseWithHookPoint();
  PrintScreenMessage(u"ROM update not performed\r\n\r\n");
}

}  // namespace

// Any other key, 'N' included, counts as a refusal.
BOOLEAN WaitForKeyChar(CHAR16 Letter) {
  const CHAR16 Key = WaitKeyWithHookPoint();
  return Key == Letter || Key == Letter + kLowerCaseOffset;
}

VOID ShowFirmwareVersionVeto() {
  PrintScreenMessage(
      u"You are about to flash your BIOS to an older version, which is not allowed.\r\n"
      u"Press any key to stop the flash process.\r\n");
  EndWithoutUpdate();
}

// Result values other than the four handled print no prompt but still wait for 'Y'.
BOOLEAN ConfirmVersionOemQ(UINT8 Result) {
  LogMessage(LogLevelDetail, u" Final version compare result: %d\r\n", Result);
  // -nopause accepts before any prompt, even for an older version.
  if (IsCommandFlagSet(CMD_NO_PAUSE)) return TRUE;
  if (Result == VERSION_OLDER) {
    LogMessage(LogLevelDetail, u" Version compare result: OLDER\r\n");
    PrintScreenMessage(
        u"You are about to flash your BIOS to an older BIOS version.\r\n"
        u"Quor does not recommend flashing your BIOS to an older version.\r\n"
        u"Press 'Y' key to continue the flash process.\r\n\r\n");
  } else if (Result == VERSION_NEWER || Result == VERSION_SAME || Result == VERSION_SAME_NOT_ALLOWED) {
    LogMessage(LogLevelDetail, Result == VERSION_NEWER ? u" Version compare result: NEWER\r\n"
                                                       : u" Version compare result: THE SAME\r\n");
    // Zeroed before each fill so that no text from an earlier call is left in it.
    ZeroBuffer(&QuorBoardInfo, sizeof(QuorBoardInfo));
    SMI_GetPlatformInfo(&QuorBoardInfo);
    PrintScreenMessage(
        u"Confirm - Replace \"%s\" BIOS with \"%s\" BIOS?\r\n\r\nPress 'Y' key to continue the flash process.\r\n\r\n",
        QuorBoardInfo.Version, ImagePlatform()->Version);
  }
  if (WaitForKeyChar(u'Y')) return TRUE;
  PrintScreenMessage(u"ERROR: BIOS update cancelled by user\r\nPress any key to exit\r\n\r\n");
  EndWithoutUpdate();
  return FALSE;
}

VOID ResetQuorPromptsAtLoad() {
  ZeroVariable(QuorBoardInfo);
}
