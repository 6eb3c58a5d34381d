// Text splitters. AsciiStrTok, UnicodeStrTok and AsciiStrTokOwnCursor keep
// their position in a module global each: finish one split before starting
// another with the same tokeniser.
#pragma once

#include "uefi/base.h"

extern CHAR8 *AsciiStrTokPosition;
extern CHAR16 *UnicodeStrTokPosition;
extern CHAR8 *AsciiStrTokOwnPosition;

// Text restarts the split, NULL continues it. Delimiters are skipped, the
// one ending a token is overwritten by a terminator. NULL when no token is left.
CHAR8 *AsciiStrTok(CHAR8 *Text, const CHAR8 *Delimiters);
CHAR16 *UnicodeStrTok(CHAR16 *Text, const CHAR16 *Delimiters);
// The same with the position held by the caller: *Saved is NULL after the
// last token, else it points past the delimiter that ended the token.
CHAR8 *AsciiStrTokR(CHAR8 *Text, const CHAR8 *Delimiters, CHAR8 **Saved);
CHAR8 *AsciiStrTokOwnCursor(CHAR8 *Text, const CHAR8 *Delimiters);

// Cursor splitter that leaves the text as it is: the token runs from *Cursor
// to the next Delimiter or the end; two delimiters in a row give an empty
// token. When Out is given, at most OutSize - 1 characters of the token are
// copied and terminated. *Cursor moves past the delimiter. FALSE when Text or
// Cursor is NULL or *Cursor is not below the text length.
BOOLEAN GetNextAsciiToken(const CHAR8 *Text, CHAR8 Delimiter, UINT16 *Cursor, CHAR8 *Out, UINT32 OutSize);
BOOLEAN GetNextUnicodeToken(const CHAR16 *Text, CHAR16 Delimiter, UINT16 *Cursor, CHAR16 *Out, UINT32 OutSize);

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetTokenizersAtLoad();
