/*
 * Draws the red boxes and banners of the pre-flash checks on the system table's console output.
 * Each call that reaches the console checks first that gST and ConOut exist. Every box is drawn in
 * the red attribute and ends back in the normal one. ShowCheckBox adds the tool's banner in the
 * shell run and a fixed pause in the capsule run.
 */
#include "control/checks/red_box.h"

#include "control/output/banner.h"
#include "base/console.h"
#include "base/timing.h"
#include "base/run_mode.h"
#include "uefi/globals.h"
#include "uefi/protocols/simple_text_out.h"

namespace {

// How long a box stays on screen in the capsule run: 5000 ms.
constexpr UINT32 kCapsuleBoxMilliseconds = 5000;
constexpr UINTN kBannerTextRow = 6;
// 79 blanks; the static_assert breaks the build if the literal stops being one column short of a
// row.
constexpr const CHAR16 *kBlankRow =
    u"                                                                               ";
static_assert(PrintedWidth(kBlankRow) == RED_BOX_COLUMNS - 1);

// NULL when there is no system table, and every caller tests for that.
EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *ConsoleOut() { return gST != NULL ? gST->ConOut : NULL; }

}  // namespace

VOID SetConsoleAttribute(UINTN Attribute) {
  if (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = ConsoleOut()) Out->SetAttribute(Out, Attribute);
}

VOID EndRedBox() {
  SetConsoleAttribute(NORMAL_TEXT_ATTRIBUTE);
  PrintScreenMessage(u"\r\n");
}

// In run modes other than shell and capsule only the box itself is drawn.
VOID ShowCheckBox(const CHAR16 *Format, UINT32 Number) {
  if (IsUefiMode() == FlashRunModeShell) ShowUtilityBanner(0);
  PrintRedBox(Format, Number);
  if (IsUefiMode() == FlashRunModeCapsule) DelayMilliseconds(kCapsuleBoxMilliseconds);
}

// The steps run in a fixed order: clear, red, the text between two blank rows, cursor to row 6,
// then back to normal text, so later output starts white on black below the banner. A NULL Text
// draws only the two blank rows.
VOID DrawWarningBanner(const CHAR16 *Text) {
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = ConsoleOut();
  if (Out != NULL) Out->ClearScreen(Out);
  SetConsoleAttribute(RED_BOX_ATTRIBUTE);
  PrintScreenMessage(u"%s\n%s%s\n", kBlankRow, Text != NULL ? Text : u"", kBlankRow);
  if (Out != NULL) Out->SetCursorPosition(Out, 0, kBannerTextRow);
  SetConsoleAttribute(NORMAL_TEXT_ATTRIBUTE);
}
