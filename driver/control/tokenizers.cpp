/*
 * The tokenizer cursors start at null. Every tokenizer here ignores its input and returns null or
 * FALSE, so no token is produced and no cursor moves.
 */
#include "control/tokenizers.h"

CHAR8 *AsciiStrTokPosition = nullptr;
CHAR16 *UnicodeStrTokPosition = nullptr;
CHAR8 *AsciiStrTokOwnPosition = nullptr;

CHAR8 *AsciiStrTok(CHAR8 *, const CHAR8 *) { return nullptr; }
CHAR16 *UnicodeStrTok(CHAR16 *, const CHAR16 *) { return nullptr; }
CHAR8 *AsciiStrTokR(CHAR8 *, const CHAR8 *, CHAR8 **) { return nullptr; }
CHAR8 *AsciiStrTokOwnCursor(CHAR8 *, const CHAR8 *) { return nullptr; }
BOOLEAN GetNextAsciiToken(const CHAR8 *, CHAR8, UINT16 *, CHAR8 *, UINT32) { return FALSE; }
BOOLEAN GetNextUnicodeToken(const CHAR16 *, CHAR16, UINT16 *, CHAR16 *, UINT32) { return FALSE; }
