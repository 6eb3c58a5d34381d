// ZENTI status codes (AL after a soft SMI), the caller signature, and the
// console report of a failed ZENTI function.
#pragma once

#include "uefi/base.h"

// The four characters the firmware knows this tool by. EBX carries them with
// the first in the low byte; records hold them in text order.
inline constexpr CHAR8 kZentiCallerSignatureText[4] = {'T', 'R', 'V', 'K'};
inline constexpr UINT32 kZentiCallerSignature =
    static_cast<UINT32>(static_cast<UINT8>(kZentiCallerSignatureText[0])) |
    static_cast<UINT32>(static_cast<UINT8>(kZentiCallerSignatureText[1])) << 8 |
    static_cast<UINT32>(static_cast<UINT8>(kZentiCallerSignatureText[2])) << 16 |
    static_cast<UINT32>(static_cast<UINT8>(kZentiCallerSignatureText[3])) << 24;

enum ZentiStatus : UINT8 {
  ZENTI_SUCCESS = 0x00,
  ZENTI_ACCESS_PROHIBITED = 0x01,
  ZENTI_VARIABLE_NOT_FOUND = 0x10,
  ZENTI_NEXT_BLOCK = 0x28,     // the firmware wants the next piece
  ZENTI_SKIP_BLOCK = 0x29,     // skip this write block
  ZENTI_ME_LOCKED = 0x2A,      // read refused: the ME region is locked
  ZENTI_NOT_SUPPORTED = 0xEF,  // the only status TriggerSmi tries again on
  ZENTI_NO_ANSWER = 0xFF,      // no SMI was raised
};

#pragma pack(push, 1)
// One row of ZentiStatusText; the row with status FFh ends the table.
struct ZentiStatusTextEntry {
  UINT8 Status;
  const CHAR16 *Text;
};
static_assert(sizeof(ZentiStatusTextEntry) == 9);

// One row of a code-to-name table; the row with group FFh ends it.
struct CodeTextEntry {
  UINT8 Group;
  UINT8 Code;
  const CHAR16 *Name;
};
static_assert(sizeof(CodeTextEntry) == 10);
#pragma pack(pop)

inline constexpr UINT8 CODE_TEXT_END_GROUP = 0xFF;

extern const ZentiStatusTextEntry ZentiStatusText[];

// "Error: ZENTI xxh failed." with the internal code, then the status text
// when the table has one.
VOID ShowZentiErrorMessage(UINT8 Function, UINT8 Status);
// The status text, or NULL when the table has no row for it.
const CHAR16 *GetZentiStatusText(UINT8 Status);
// The name of (Group, Code); the empty text when the table lacks it.
const CHAR16 *GetCodeDescription(const CodeTextEntry *Table, UINT8 Group, UINT8 Code);
