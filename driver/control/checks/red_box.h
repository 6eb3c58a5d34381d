// The red boxes and banners of the pre-flash checks: rows of exactly 80
// characters with no line breaks between them (the console wraps at 80
// columns), drawn white on red and followed by white on black.
#pragma once

#include "base/console.h"
#include "uefi/base.h"

inline constexpr UINT32 RED_BOX_COLUMNS = 80;
inline constexpr UINTN RED_BOX_ATTRIBUTE = 0x4F;     // white on red
inline constexpr UINTN NORMAL_TEXT_ATTRIBUTE = 0x0F;  // white on black

// The printed width of a format of our own: "%%" is one column and "%3d"
// three, everything else one character a column.
constexpr UINT32 PrintedWidth(const CHAR16 *Format) {
  UINT32 Width = 0;
  for (const CHAR16 *Scan = Format; *Scan != 0; ++Scan) {
    if (Scan[0] == u'%' && Scan[1] == u'%') {
      ++Scan;
    } else if (Scan[0] == u'%' && Scan[1] == u'3' && Scan[2] == u'd') {
      Scan += 2;
      Width += 2;
    }
    ++Width;
  }
  return Width;
}

// TRUE when the box text is whole rows of 80 columns, each with '#' in its
// first and last column (checked at compile time on every box).
constexpr BOOLEAN IsBoxOfRows(const CHAR16 *Box) {
  UINT32 Column = 0;
  for (const CHAR16 *Scan = Box; *Scan != 0; ++Scan) {
    UINT32 Step = 1;
    if (Scan[0] == u'%' && Scan[1] == u'%') {
      ++Scan;
    } else if (Scan[0] == u'%' && Scan[1] == u'3' && Scan[2] == u'd') {
      Scan += 2;
      Step = 3;
    }
    if ((Column == 0 || Column + Step == RED_BOX_COLUMNS) && *Scan != u'#') return FALSE;
    Column = (Column + Step) % RED_BOX_COLUMNS;
  }
  return Column == 0 && PrintedWidth(Box) > 0;
}

VOID SetConsoleAttribute(UINTN Attribute);
// Back to white on black, and a line break.
VOID EndRedBox();
// Prints the box in white on red, then EndRedBox.
template <typename... Args>
VOID PrintRedBox(const CHAR16 *Format, Args... Arguments) {
  SetConsoleAttribute(RED_BOX_ATTRIBUTE);
  PrintScreenMessage(Format, Arguments...);
  EndRedBox();
}
// A box built at run time: the text is never a format.
inline VOID PrintRedBoxText(const CHAR16 *Text) { PrintRedBox(u"%s", Text); }
// A box of a pre-flash check: in the shell run after the tool's banner; in
// the capsule run it then stays 5 seconds.
VOID ShowCheckBox(const CHAR16 *Format, UINT32 Number = 0);
// Clears the screen and draws Text (rows of 80 columns) between two red rows
// of blanks; the cursor goes to row 6.
VOID DrawWarningBanner(const CHAR16 *Text);
