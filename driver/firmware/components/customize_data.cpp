/*
 * Checks and keeps the tokens of the "-edt" option. AddEdtCommand copies a token into the next of
 * a fixed set of slots, and CheckEdtCommand lower-cases its six-character head in place. The slot
 * is counted only when the type code and the format code are valid. GetEdtFormat reads the format
 * code after the type code, and the getters hand kept tokens out by index.
 */
#include "firmware/components/customize_data.h"

#include "base/console.h"
#include "base/log.h"
#include "base/string_helpers.h"
#include "uefi/strings.h"
#include "base/memory_helpers.h"

static CHAR16 EdtCommandList[EDT_COMMAND_SLOTS][EDT_COMMAND_CHARS] = {};
static UINT32 EdtCommandCount = 0;

static constexpr UINT32 EDT_HEAD_CHARS = 6;  // "edt##:"

static BOOLEAN IsPrefixOf(const CHAR16 *Word, const CHAR16 *Text) {
  for (UINT32 i = 0; Word[i] != 0; ++i)
    if (Text[i] != Word[i]) return FALSE;
  return TRUE;
}

EdtFormat GetEdtFormat(const CHAR16 *Token) {
  // Six characters are enough to test every format. IsPrefixOf stops at the first character that
  // differs, so a token ending in "edt4dw" fails at the terminator where "dw:" needs its colon.
  if (Token == NULL || StrnLenS(Token, EDT_HEAD_CHARS) < EDT_HEAD_CHARS) return EdtFormat::Unknown;
  const CHAR16 *Format = Token + 4;  // after "edt" and the type code
  if (IsPrefixOf(u"f:", Format)) return EdtFormat::File;
  if (IsPrefixOf(u"s:", Format)) return EdtFormat::String;
  if (IsPrefixOf(u"dw:", Format)) return EdtFormat::DoubleWord;
  if (IsPrefixOf(u"w:", Format)) return EdtFormat::Word;
  return EdtFormat::Unknown;
}

BOOLEAN CheckEdtCommand(CHAR16 *Token) {
  if (Token == NULL) return FALSE;
  LogMessage(LogLevelDetail, u"raw command (%s)\r\n", Token);
  if (StrnLenS(Token, EDT_HEAD_CHARS) < EDT_HEAD_CHARS) return FALSE;
  // Only the head is folded, so the value after the colon, such as a file name, keeps its case.
  for (UINT32 i = 0; i < EDT_HEAD_CHARS; ++i) Token[i] = FoldAsciiCase(Token[i]);

  CHAR16 TypeCode = Token[3];
  // The test runs after folding, so 'A' to 'C' are accepted as well.
  if (!((TypeCode >= u'4' && TypeCode <= u'9') || (TypeCode >= u'a' && TypeCode <= u'c'))) {
    PrintScreenMessage(u"Warning - Type code error. (0x4-0xC)\r\n");
    return FALSE;
  }
  if (GetEdtFormat(Token) == EdtFormat::Unknown) {
    PrintScreenMessage(u"Warning - Format code error.\r\n");
    return FALSE;
  }
  return TRUE;
}

BOOLEAN AddEdtCommand(const CHAR16 *Token) {
  if (Token == NULL || EdtCommandCount >= EDT_COMMAND_SLOTS) return FALSE;
  // Tokens of 128 characters or more are refused, so the copy and its terminator fit the slot.
  if (StrnLenS(Token, EDT_COMMAND_CHARS) >= EDT_COMMAND_CHARS) return FALSE;
  CHAR16 *Slot = EdtCommandList[EdtCommandCount];
  StrCpyS(Slot, EDT_COMMAND_CHARS, Token);
  if (!CheckEdtCommand(Slot)) {
    // The slot is blanked and the count is not raised, so the next token reuses the slot.
    Slot[0] = 0;
    return FALSE;
  }
  ++EdtCommandCount;
  return TRUE;
}

UINT32 GetEdtCommandCount() { return EdtCommandCount; }

const CHAR16 *GetEdtCommand(UINT32 Index) {
  return Index < EdtCommandCount ? EdtCommandList[Index] : NULL;
}

VOID ResetEdtCommandsAtLoad() {
  ZeroVariable(EdtCommandList);
  ZeroVariable(EdtCommandCount);
}
