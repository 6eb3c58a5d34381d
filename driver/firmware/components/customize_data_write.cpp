// The "-edt" run: each kept command's data is announced through 41h (type,
// byte size) and written through 42h.
#include "control/files/files.h"
#include "base/memory_helpers.h"
#include "base/number_helpers.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/components/customize_data.h"
#include "firmware/components/extra_data.h"
#include "firmware/transport/zenti_transport.h"
#include "uefi/strings.h"

namespace {

// Data up to 256 KB is written as a single last block. Larger data is split into 64 KB blocks.
constexpr UINT32 kOneBlockLimit = 0x40000;  // 256 KB go as one block
constexpr UINT32 kBlockSize = 0x10000;
// At 64 KB a block, 256 blocks limit the data to 16 MB.
constexpr UINT32 kMostBlocks = 0x100;  // block numbers are one byte

// A new block of Size bytes holding Bytes.
BOOLEAN NewData(const VOID *Bytes, UINT32 Size, UINT32 Room, VOID **Data) {
  *Data = AllocateZeroMemory(Room);
  if (*Data == NULL) return FALSE;
  // Room may exceed Size; the bytes past Size stay zero from the allocation.
  CopyBuffer(*Data, Bytes, Size);
  return TRUE;
}

// "w:" and "dw:": the value as hexadecimal text, Width bytes little-endian.
BOOLEAN LoadHexValue(const CHAR16 *Value, UINT32 Width, VOID **Data, UINT32 *Size) {
  UINT32 Number = 0;
  if (!UnicodeHexToUint32(Value, &Number)) {
    PrintScreenMessage(u"\rValue (%s) is not hexadecimal.\n", Value);
    return FALSE;
  }
  // 0x1234 gives 34 12 00 00. A width of 2 keeps only the low two bytes, so higher digits of a
  // "w:" value are dropped.
  const UINT8 Bytes[4] = {static_cast<UINT8>(Number), static_cast<UINT8>(Number >> 8),
                          static_cast<UINT8>(Number >> 16), static_cast<UINT8>(Number >> 24)};
  *Size = Width;
  return NewData(Bytes, Width, Width, Data);
}

}  // namespace

BOOLEAN LoadEdtValue(const CHAR16 *Token, VOID **Data, UINT32 *Size) {
  if (Token == NULL || Data == NULL || Size == NULL) return FALSE;
  const CHAR16 *Colon = Token;
  while (*Colon != 0 && *Colon != u':') ++Colon;
  // Without a colon, Value points at the terminator and the token is refused as empty.
  const CHAR16 *Value = *Colon == u':' ? Colon + 1 : Colon;
  LogMessage(LogLevelDetail, u"command (%s)\r\nvalue   (%s)\r\n\r\n", Token, Value);
  if (*Value == 0) return FALSE;

  switch (GetEdtFormat(Token)) {
    case EdtFormat::File:
      if (!ReadFileToBuffer(Value, Data, Size)) {
        PrintScreenMessage(u"\rLoad file (%s) fail.\n", Value);
        return FALSE;
      }
      return TRUE;
    case EdtFormat::String:
      *Size = static_cast<UINT32>(StrLen(Value)) * sizeof(CHAR16);
      return NewData(Value, *Size, *Size + sizeof(CHAR16), Data);  // a terminator behind the text
    case EdtFormat::DoubleWord:
      return LoadHexValue(Value, 4, Data, Size);
    case EdtFormat::Word:
      return LoadHexValue(Value, 2, Data, Size);
    case EdtFormat::Unknown:
      break;
  }
  LogMessage(LogLevelDetail, u"raw format(%s)\r\n", Token + 4);
  return FALSE;
}

BOOLEAN SMI_WriteCustomizeData(const VOID *Data, UINT32 Size) {
  TraceEnter("SMI_WriteCustomizeData");
  if (Data == NULL) return ZentiFail("SMI_WriteCustomizeData", kZentiInputNull);
  if (Size <= kOneBlockLimit) {
    if (!FuncZenti_42h(EXTRA_DATA_LAST_BLOCK, Data, Size, 0))
      return ZentiFail("SMI_WriteCustomizeData", u"Extra data write failed");
    TraceExit("SMI_WriteCustomizeData");
    return TRUE;
  }
  // The count rounds up: 0x41000 bytes make 4 full blocks and one of 0x1000, 5 in all.
  const UINT32 Count = Size / kBlockSize + (Size % kBlockSize != 0 ? 1 : 0);
  if (Count > kMostBlocks) return ZentiFail("SMI_WriteCustomizeData", u"Data too large");
  const UINT8 *Bytes = static_cast<const UINT8 *>(Data);
  for (UINT32 i = 0; i < Count; ++i) {
    const BOOLEAN Last = i + 1 == Count;
    const UINT32 Offset = i * kBlockSize;
    // The last block takes the remainder, or a full 64 KB when Size is a multiple of the block
    // size.
    const UINT32 BlockSize = Last ? Size - Offset : kBlockSize;
    // The block index fits one byte because Count is at most 256, so i is at most 255.
    if (!FuncZenti_42h(Last ? EXTRA_DATA_LAST_BLOCK : EXTRA_DATA_MORE_BLOCKS, Bytes + Offset, BlockSize,
                       static_cast<UINT8>(i)))
      return ZentiFail("SMI_WriteCustomizeData", u"Extra data write failed");
  }
  TraceExit("SMI_WriteCustomizeData");
  return TRUE;
}

BOOLEAN FuncCommand_edt() {
  TraceEnter("FuncCommand_edt");
  PrintScreenMessage(u"\n\n\n");
  for (UINT32 i = 0; i < GetEdtCommandCount(); ++i) {
    const CHAR16 *Token = GetEdtCommand(i);
    // Token[3] is the type code, checked and lower-cased when it was kept, and read as one
    // hexadecimal digit.
    const UINT8 Type = UnicodeHexCharToValue(Token[3]);
    PrintScreenMessage(u"\r                           Update type - 0x%X  \n", Type);
    VOID *Data = NULL;
    UINT32 Size = 0;
    // A command whose data cannot be loaded stops every later command.
    if (!LoadEdtValue(Token, &Data, &Size)) return ZentiFail("FuncCommand_edt", u"");
    // The type and byte size are announced through 41h first, and the 42h write is skipped when
    // that fails. The data is freed on both paths.
    const BOOLEAN Written = FuncZenti_41h(Type, EXTRA_DATA_SECOND_BYTE, Size, NULL) && SMI_WriteCustomizeData(Data, Size);
    FreeMemory(&Data);
    if (!Written) return ZentiFail("FuncCommand_edt", NULL);
  }
  PrintScreenMessage(u"\r\n                           Update Progress: Completed\r\n");
  TraceExit("FuncCommand_edt");
  return TRUE;
}
