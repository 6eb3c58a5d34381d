// Does the image belong on this board: its model name against the board's,
// or the board's against the [Platform_Check] list.
#pragma once

#include "uefi/base.h"

BOOLEAN IsNeedToCheckModelName();
// MODEL_MATCH, MODEL_NOT_MATCH or MODEL_NO_LIST_MATCH; *Index is the list
// entry tried last (-1: none).
UINT8 CompareModelName(const CHAR8 *BoardModel, const CHAR8 *ImageModel, INT32 *Index);
// The model check with its messages; on a match with the list it may take
// the listed version as the image's.
BOOLEAN DoModelNameCheck();
BOOLEAN CheckModelNameOemQ(UINT8 Result);
// The Quor box for an image of another model; waits for a key.
VOID ShowModelMismatchBox();

// Prints a message setting as "%a\r\n" (quotes removed, \r and \n made
// line breaks).
VOID PrintSettingMessage(const CHAR8 *Value);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetModelCheckAtLoad();
