/*
 * Draws the update progress on the cursor's row: the percentage (and seconds) at the column after
 * the bar each call, and the bar from column 0 only when its filled width changed.
 * LastProgressBarValue is the state kept between calls, reset for each driver load.
 */
#include "firmware/update/update_progress_bar.h"

#include "control/config/ini_settings.h"
#include "base/console.h"
#include "base/timing.h"
#include "uefi/globals.h"
#include "uefi/protocols/simple_text_out.h"

namespace {

constexpr UINT32 kBarWidth = 75;
constexpr UINT32 kBarWidthWithSeconds = 68;
constexpr UINTN kDoneAttribute = 0x7F;    // white on light grey
constexpr UINTN kToDoAttribute = 0x1F;    // white on blue
constexpr UINTN kNormalAttribute = 0x0F;  // white on black

// EFh at load, so the first bar of a load is always drawn.
constexpr UINT8 kProgressBarValueAtLoad = 0xEF;
UINT8 LastProgressBarValue = kProgressBarValueAtLoad;

// A carriage return (when asked) and Count blanks.
struct Blanks {
  CHAR16 Text[kBarWidth + 2];
  Blanks(BOOLEAN CarriageReturn, UINT32 Count) : Text{} {
    UINT32 n = 0;
    if (CarriageReturn) Text[n++] = u'\r';
    // The count is capped at kBarWidth, so a carriage return, 75 blanks and the zeroed terminator
    // fit the 77 characters.
    for (UINT32 i = 0; i < Count && i < kBarWidth; ++i) Text[n++] = u' ';
  }
};

}  // namespace

VOID ShowUpdateProgressBar(UINT8 Percent) {
  if (Percent > 100) Percent = 100;
  const BOOLEAN WithSeconds = IniSettings.UI.Elapse == 1;
  const UINT32 Width = WithSeconds ? kBarWidthWithSeconds : kBarWidth;
  // Example: 68 columns at 50 percent fill 34; 75 columns at 33 percent fill 24.
  const UINT8 Filled = static_cast<UINT8>(Width * Percent / 100);

  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL *Out = gST != NULL ? gST->ConOut : NULL;
  // Without a console nothing is drawn and the last filled width stays unchanged.
  if (Out == NULL || Out->Mode == NULL) return;
  const UINTN Row = static_cast<UINTN>(Out->Mode->CursorRow);
  Out->EnableCursor(Out, FALSE);
  Out->SetCursorPosition(Out, Width, Row);
  if (WithSeconds)
    PrintScreenMessage(u"%3d%%,%2dsec", Percent, static_cast<UINT32>(RecordTimeStamp(0) / 1000));
  else
    PrintScreenMessage(u"%3d%%", Percent);

  if (Filled != LastProgressBarValue) {
    Out->SetCursorPosition(Out, 0, Row);
    Out->SetAttribute(Out, kDoneAttribute);
    PrintScreenMessage(u"%s", Blanks(TRUE, Filled).Text);
    Out->SetAttribute(Out, kToDoAttribute);
    PrintScreenMessage(u"%s", Blanks(FALSE, Width - Filled).Text);
    LastProgressBarValue = Filled;
  }
  // Puts the normal colours back after the bar's colours.
  Out->SetAttribute(Out, kNormalAttribute);
}

VOID ResetProgressBarAtLoad() {
  LastProgressBarValue = kProgressBarValueAtLoad;
}
