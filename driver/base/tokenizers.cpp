/*
 * Splits text in two ways. Tokenise writes terminators into the text and remembers where to go on,
 * in a module global or in a pointer the caller holds. NextToken leaves the text untouched and
 * advances a 16-bit index. Each of the three globals here is one tokeniser's saved position, and
 * passing a new Text restarts it.
 */
#include "base/tokenizers.h"

CHAR8 *AsciiStrTokPosition = nullptr;
CHAR16 *UnicodeStrTokPosition = nullptr;
CHAR8 *AsciiStrTokOwnPosition = nullptr;

namespace {

template <typename C>
bool IsDelimiter(C Char, const C *Delimiters) {
  // A terminator is never a delimiter, so every scan stops at the end of the text.
  if (Delimiters == nullptr || Char == 0) return false;
  for (; *Delimiters != 0; ++Delimiters)
    if (*Delimiters == Char) return true;
  return false;
}

// How the saved position ends a split: the global tokenisers leave it on
// the terminator, the reentrant one sets it to NULL.
enum class AtEnd { StayOnTerminator, Clear };

template <typename C>
C *Tokenise(C *Text, const C *Delimiters, C **Saved, AtEnd End) {
  // Continuing with no split started, or after the reentrant form has cleared it, returns NULL.
  C *Scan = Text != nullptr ? Text : *Saved;
  if (Scan == nullptr) return nullptr;
  while (IsDelimiter(*Scan, Delimiters)) ++Scan;
  if (*Scan == 0) {
    *Saved = End == AtEnd::Clear ? nullptr : Scan;
    return nullptr;
  }
  C *Token = Scan;
  while (*Scan != 0 && !IsDelimiter(*Scan, Delimiters)) ++Scan;
  // For "a,,b" with ",", the first call returns a and leaves the position on the second comma,
  // which the next call skips before returning b.
  if (*Scan != 0) {
    *Scan = 0;
    *Saved = Scan + 1;
  } else {
    *Saved = End == AtEnd::Clear ? nullptr : Scan;
  }
  return Token;
}

// The cursor is 16 bits: text beyond 65534 characters is out of its reach,
// and stopping there keeps the cursor from wrapping back to the start.
constexpr UINT32 kCursorReach = 0xFFFE;

template <typename C>
BOOLEAN NextToken(const C *Text, C Delimiter, UINT16 *Cursor, C *Out, UINT32 OutSize) {
  if (Text == nullptr || Cursor == nullptr) return FALSE;
  UINT32 Length = 0;
  while (Length < kCursorReach && Text[Length] != 0) ++Length;
  // For "ab;;c" with ';', the cursor goes 0, 3, 4, 6, giving "ab", "" and "c", and the next call
  // returns FALSE.
  if (*Cursor >= Length) return FALSE;
  UINT32 End = *Cursor;
  while (End < Length && Text[End] != Delimiter) ++End;
  if (Out != nullptr && OutSize != 0) {
    UINT32 Count = End - *Cursor;
    // Out is cut to fit, but the cursor still moves past the whole token.
    if (Count > OutSize - 1) Count = OutSize - 1;
    for (UINT32 i = 0; i < Count; ++i) Out[i] = Text[*Cursor + i];
    Out[Count] = 0;
  }
  *Cursor = static_cast<UINT16>(End + 1);
  return TRUE;
}

}  // namespace

CHAR8 *AsciiStrTok(CHAR8 *Text, const CHAR8 *Delimiters) {
  return Tokenise(Text, Delimiters, &AsciiStrTokPosition, AtEnd::StayOnTerminator);
}

CHAR16 *UnicodeStrTok(CHAR16 *Text, const CHAR16 *Delimiters) {
  return Tokenise(Text, Delimiters, &UnicodeStrTokPosition, AtEnd::StayOnTerminator);
}

CHAR8 *AsciiStrTokR(CHAR8 *Text, const CHAR8 *Delimiters, CHAR8 **Saved) {
  if (Saved == nullptr) return nullptr;
  return Tokenise(Text, Delimiters, Saved, AtEnd::Clear);
}

CHAR8 *AsciiStrTokOwnCursor(CHAR8 *Text, const CHAR8 *Delimiters) {
  return AsciiStrTokR(Text, Delimiters, &AsciiStrTokOwnPosition);
}

BOOLEAN GetNextAsciiToken(const CHAR8 *Text, CHAR8 Delimiter, UINT16 *Cursor, CHAR8 *Out, UINT32 OutSize) {
  return NextToken(Text, Delimiter, Cursor, Out, OutSize);
}

BOOLEAN GetNextUnicodeToken(const CHAR16 *Text, CHAR16 Delimiter, UINT16 *Cursor, CHAR16 *Out, UINT32 OutSize) {
  return NextToken(Text, Delimiter, Cursor, Out, OutSize);
}

VOID ResetTokenizersAtLoad() {
  AsciiStrTokPosition = nullptr;
  UnicodeStrTokPosition = nullptr;
  AsciiStrTokOwnPosition = nullptr;
}
