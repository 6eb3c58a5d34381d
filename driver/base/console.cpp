#include "base/console.h"

#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "base/tokenizers.h"
#include "uefi/globals.h"
#include "uefi/print.h"
#include "uefi/protocols/simple_text_in.h"

namespace {

constexpr UINT32 kMessageChars = 2048;  // 4096 bytes: 2047 characters and the terminator
constexpr UINT32 kPieceChars = 300;     // the platform's Print formats into 320 characters
constexpr UINT32 kPieceBufferChars = 400;
constexpr UINT32 kFormatChars = 4096;

// Kept off the stack (the UEFI stack is small); PrintScreenMessage is not
// re-entrant.
CHAR16 FormatCopy[kFormatChars];
CHAR16 Message[kMessageChars];
CHAR16 Piece[kPieceBufferChars];

// Copies the format without the CR of each CR LF pair (the formatter writes
// every LF as CR LF); a lone CR stays. The caller's format is not changed.
void CompactFormat(const CHAR16 *Format) {
  UINT32 Out = 0;
  for (const CHAR16 *Scan = Format; *Scan != 0 && Out < kFormatChars - 1; ++Scan) {
    if (Scan[0] == u'\r' && Scan[1] == u'\n') continue;
    FormatCopy[Out++] = *Scan;
  }
  FormatCopy[Out] = 0;
}

}  // namespace

void PrintScreenMessage(const CHAR16 *Format, ...) {
  if (Format == nullptr) return;
  CompactFormat(Format);
  ZeroBuffer(Message, sizeof(Message));
  va_list Args;
  va_start(Args, Format);
  UnicodeVSPrint(Message, sizeof(Message), FormatCopy, Args);
  va_end(Args);

  for (const CHAR16 *Rest = Message; *Rest != 0;) {
    ZeroBuffer(Piece, sizeof(Piece));
    UINT32 Count = 0;
    while (Count < kPieceChars && Rest[Count] != 0) {
      Piece[Count] = Rest[Count];
      ++Count;
    }
    Print(u"%s", Piece);
    Rest += Count;
  }
}

CHAR16 *CenterTextLines(UINT16 Width, const CHAR16 *Text) {
  if (Text == nullptr || Width == 0) return nullptr;
  const UINT32 TextLength = GetUnicodeStringLength(Text);
  if (TextLength >= 0x7FFFFFFF) return nullptr;
  // The split writes terminators, so it works on a tracked copy of the text.
  auto *Work = static_cast<CHAR16 *>(AllocateZeroMemory((TextLength + 1) * sizeof(CHAR16)));
  if (Work == nullptr) return nullptr;
  static const CHAR16 LineEnds[] = {u'\r', u'\n', 0};

  CopyBuffer(Work, Text, TextLength * sizeof(CHAR16));
  UINT32 Lines = 0;
  for (CHAR16 *Line = UnicodeStrTok(Work, LineEnds); Line != nullptr; Line = UnicodeStrTok(nullptr, LineEnds))
    ++Lines;

  // Sized in 64 bits: a 16-bit product would wrap and under-allocate.
  const UINT64 Cells = static_cast<UINT64>(Lines) * Width;
  if ((Cells + 1) * sizeof(CHAR16) > 0xFFFFFFFFu) {
    FreeMemory(&Work);
    return nullptr;
  }
  auto *Block = static_cast<CHAR16 *>(AllocateZeroMemory(static_cast<UINT32>((Cells + 1) * sizeof(CHAR16))));
  if (Block == nullptr) {
    FreeMemory(&Work);
    return nullptr;
  }
  for (UINT64 i = 0; i < Cells; ++i) Block[i] = u' ';

  CopyBuffer(Work, Text, (TextLength + 1) * sizeof(CHAR16));
  UINT32 Row = 0;
  for (CHAR16 *Line = UnicodeStrTok(Work, LineEnds); Line != nullptr && Row < Lines;
       Line = UnicodeStrTok(nullptr, LineEnds), ++Row) {
    CHAR16 *RowStart = Block + static_cast<UINT64>(Row) * Width;
    // A line keeps at most Width - 1 characters: the last column is the LF.
    UINT32 Length = GetUnicodeStringLength(Line);
    if (Length > Width - 1u) Length = Width - 1u;
    CopyBuffer(RowStart + (Width - Length) / 2, Line, Length * sizeof(CHAR16));
    RowStart[Width - 1] = u'\n';
  }
  FreeMemory(&Work);
  return Block;
}

CHAR16 WaitForKeyStroke() {
  if (gST == nullptr || gST->ConIn == nullptr) return 0;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL *ConIn = gST->ConIn;
  EFI_INPUT_KEY Key = {};
  EFI_STATUS Status;
  do {
    Status = ConIn->ReadKeyStroke(ConIn, &Key);
  } while (Status == EFI_NOT_READY);
  // A failed read has no character to give.
  return EFI_ERROR(Status) ? 0 : Key.UnicodeChar;
}

CHAR16 WaitAnyKey() { return WaitForKeyStroke(); }

VOID ResetConsoleAtLoad() {
  ZeroVariable(Message);
  ZeroVariable(FormatCopy);
  ZeroVariable(Piece);
}
