/*
 * Keeps the text for each ZENTI status and prints the console report of a failed function. The 01h
 * text is built at compile time from a head, the four signature characters and a tail, so it
 * follows kZentiCallerSignatureText. Lookups scan their tables linearly up to an FFh end row.
 */
#include "firmware/transport/zenti_status.h"

#include "base/console.h"

namespace {

// The 01h text names the caller signature, so it is put together from it.
constexpr CHAR16 kProhibitedHead[] = u"Access prohibited. (Need provide secure mechanism to work for it, EBX='";
constexpr CHAR16 kProhibitedTail[] = u"')\r\n";
// The head's length without its terminator, so the signature starts where the head's null would
// be.
constexpr UINTN kHeadChars = ARRAY_SIZE(kProhibitedHead) - 1;
constexpr UINTN kTailChars = ARRAY_SIZE(kProhibitedTail);  // with the terminator

struct ProhibitedText {
  // Head characters, four signature characters (sizeof of a four-element CHAR8 array) and the tail
  // with its null form one terminated string.
  CHAR16 Chars[kHeadChars + sizeof(kZentiCallerSignatureText) + kTailChars];
};

constexpr ProhibitedText MakeProhibitedText() {
  ProhibitedText Text{};
  UINTN At = 0;
  for (UINTN i = 0; i < kHeadChars; ++i) Text.Chars[At++] = kProhibitedHead[i];
  // Each CHAR8 widens to one CHAR16 unit: 'T' becomes 0054h.
  for (CHAR8 c : kZentiCallerSignatureText) Text.Chars[At++] = static_cast<CHAR16>(c);
  for (UINTN i = 0; i < kTailChars; ++i) Text.Chars[At++] = kProhibitedTail[i];
  return Text;
}

constexpr ProhibitedText kAccessProhibitedText = MakeProhibitedText();

// Stops the status search after 256 rows even if no FFh row is met.
constexpr UINTN kMaxStatusRows = 256;

}  // namespace

// Rows are not sorted (EFh sits among the low codes), so the search is linear. The FFh row only
// ends the table, so FFh itself has no text.
const ZentiStatusTextEntry ZentiStatusText[] = {
    {0x01, kAccessProhibitedText.Chars},
    {0x02, u"Output buffer length too small.\r\n"},
    {0x03, u"Invalid parameter.\r\n"},
    {0xEF, u"Function not supported.\r\n"},
    {0x10, u"Variable not found.\r\n"},
    {0x11, u"Incorrect output buffer format.\r\n"},
    {0x12, u"Output buffer checksum failed.\r\n"},
    {0x13, u"Table revision not supported.\r\n"},
    {0x14, u"Error during variable part access.\r\n"},
    {0x20, u"Permission is denied by user.\r\n"},
    {0x21, u"Unknown platform information.\r\n"},
    {0x22, u"Unknown platform ROM map.\r\n"},
    {0x23, u"Unknown flash part information.\r\n"},
    {0x24, u"Read BIOS failed.\r\n"},
    {0x25, u"Write BIOS failed.\r\n"},
    {0x26, u"Erase BIOS failed.\r\n"},
    {0x27, u"Cannot skip module check.\r\n"},
    {0x28, u"BIOS need next block.\r\n"},
    {0x29, u"Skip this write block.\r\n"},
    {0x2A, u"Read failed because ME is locked.\r\n"},
    {0xB0, u"Data format incorrect.\r\n"},
    {0xFF, NULL},
};

const CHAR16 *GetZentiStatusText(UINT8 Status) {
  // FFh always yields NULL, because the end row stops the loop before it can match.
  for (UINTN i = 0; i < kMaxStatusRows && ZentiStatusText[i].Status != 0xFF; ++i)
    if (ZentiStatusText[i].Status == Status) return ZentiStatusText[i].Text;
  return NULL;
}

VOID ShowZentiErrorMessage(UINT8 Function, UINT8 Status) {
  // The function and code lines print even when no text follows.
  PrintScreenMessage(u"\r\nError: ZENTI %02Xh failed.\r\nInternal Error Code 0x%02X.\r\n", Function, Status);
  const CHAR16 *Text = GetZentiStatusText(Status);
  if (Text != NULL) PrintScreenMessage(u"%s", Text);
}

const CHAR16 *GetCodeDescription(const CodeTextEntry *Table, UINT8 Group, UINT8 Code) {
  // A NULL table, a missing row and a row with a NULL name all yield the empty text, never NULL,
  // so the result can be printed directly.
  if (Table == NULL) return u"";
  for (const CodeTextEntry *Row = Table; Row->Group != CODE_TEXT_END_GROUP; ++Row)
    if (Row->Group == Group && Row->Code == Code) return Row->Name != NULL ? Row->Name : u"";
  return u"";
}
