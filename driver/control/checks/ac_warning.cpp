/*
 * Draws the red AC-power banner from the message-table text for Key, or from a built-in English
 * line, and centres the text before drawing.
 */
#include "control/checks/ac_warning.h"

#include "control/checks/red_box.h"
#include "control/config/platform_ini.h"
#include "base/memory_helpers.h"
#include "base/console.h"

static constexpr const CHAR16 *kDefaultAcWarning = u"Please do not remove the AC power!";

VOID ShowAcWarning(const CHAR8 *Key) {
  const CHAR16 *Text = GetMessageString(Key, kDefaultAcWarning);
  if (Text == NULL) return;
  // Lines are cut to 79 columns, so each row stays 80 wide.
  CHAR16 *Centred = CenterTextLines(RED_BOX_COLUMNS, Text);
  // The built-in default is a literal, so only a text that replaced it is freed.
  if (Text != kDefaultAcWarning) FreeMemory(&Text);
  if (Centred == NULL) return;
  DrawWarningBanner(Centred);
  FreeMemory(&Centred);
}
