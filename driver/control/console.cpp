/*
 * The console calls here do nothing and return 0 or a null pointer.
 */
#include "control/console.h"

void PrintScreenMessage(const CHAR16 *, ...) {}
CHAR16 *CenterTextLines(UINT16, const CHAR16 *) { return nullptr; }
CHAR16 WaitForKeyStroke() { return 0; }
CHAR16 WaitAnyKey() { return 0; }
