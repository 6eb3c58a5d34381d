// One PFAT block through the extra-data functions: the status query (41h
// type 58h with the block's size), the write (42h), the result (41h 5Ah).
#include "base/console.h"
#include "base/log.h"
#include "firmware/components/extra_data.h"
#include "firmware/transport/zenti_transport.h"
#include "firmware/update/pfat_flash.h"

namespace {

// Size index meaning "no size". SizeIndexesRight passes an answer when either index, or both,
// holds it.
constexpr UINT8 kNoSizeIndex = 0xFF;
// This is compared with dwStructureSize using ">", so a 16-byte answer carries no usable return
// code and a 17-byte one does.
constexpr UINT32 kLargestStatusAnswer = 16;  // a return code lies beyond
// The result query takes qwReturnCode only from answers longer than 23 bytes.
constexpr UINT32 kLargestResultAnswer = 23;

// One of the two size indexes must be FFh.
BOOLEAN SizeIndexesRight(const ExtraDataOutput &Output) {
  if (Output.BlockSizeIndex == kNoSizeIndex || Output.DataSizeIndex == kNoSizeIndex) return TRUE;
  PrintScreenMessage(
      u"Error: BIOS return size incorrect!\r\n Block Size      = 0x%02X (expect value is 0xFF)\r\n Data Size Index = 0x%02X "
      u"(expect value is 0xFF)\r\n",
      Output.BlockSizeIndex, Output.DataSizeIndex);
  return FALSE;
}

BOOLEAN BlockFailed(const CHAR16 *Text, const CHAR16 *Reason) {
  PrintScreenMessage(u"\r\n");
  PrintScreenMessage(u"%s", Text);
  return ZentiFail("WritePfatBlock", Reason);
}

}  // namespace

// Checks run in order: size indexes, then reported physical size at least Size, then flags. The
// return-code-valid flag is cleared only when a long enough answer holds a code, so that flag on a
// short answer is still refused as an error. A refusal prints its text and returns FALSE.
BOOLEAN GetStatus41h_Pfat(UINT8 Type, UINT8 SecondByte, UINT32 Size, UINT64 *Value) {
  TraceEnter("GetStatus41h_Pfat");
  // A failed call leaves the answer zeroed, which the size test refuses.
  ExtraDataOutput Output = {};
  FuncZenti_41h(Type, SecondByte, Size, &Output);
  if (!SizeIndexesRight(Output)) return ZentiFail("GetStatus41h_Pfat", u"BIOS return size incorrect");
  // DataSizeIndex with DataSize gives the physical size the firmware reports. For example, a
  // reported 0x10000 against a Size of 0x10040 fails.
  const UINT32 Physical = GetPhysicalSizeByIndex(Output.DataSizeIndex, Output.DataSize);
  if (Physical < Size) {
    PrintScreenMessage(u"BIOS report physical size = 0x%lX\nData size for write request = 0x%lX\r\n",
                       static_cast<UINT64>(Physical), static_cast<UINT64>(Size));
    return ZentiFail("GetStatus41h_Pfat", u"BIOS physical size too small");
  }
  UINT16 Flags = Output.Flags;
  if ((Flags & EXTRA_DATA_RETURN_CODE_VALID) != 0 && Output.dwStructureSize > kLargestStatusAnswer) {
    if (Value != NULL) *Value = Output.qwReturnCode;
    Flags &= static_cast<UINT16>(~EXTRA_DATA_RETURN_CODE_VALID);
  }
  // Any flag left over is an error; IsDataTypeNotSupported only chooses which message is shown.
  if (Flags != 0) {
    PrintScreenMessage(IsDataTypeNotSupported(Flags) ? u"Data type not support.\r\n" : u"BIOS return data incorrect!\r\n");
    return ZentiFail("GetStatus41h_Pfat", u"BIOS return error");
  }
  TraceExit("GetStatus41h_Pfat");
  return TRUE;
}

BOOLEAN SMI_PfatDataGetResult(UINT64 *ReturnCode) {
  TraceEnter("SMI_PfatDataGetResult");
  ExtraDataOutput Output = {};
  // Unlike the status query, this call's own result is checked, and it asks with size 0.
  if (!Zenti_41h_Old(EXTRA_DATA_TYPE_PFAT_RESULT, EXTRA_DATA_SECOND_BYTE, 0, &Output))
    return ZentiFail("SMI_PfatDataGetResult", kZentiFailed);
  if (!SizeIndexesRight(Output)) return ZentiFail("SMI_PfatDataGetResult", u"BIOS return size incorrect");
  // Flags 0 means success without a return code, so *ReturnCode keeps its prior value.
  if (Output.Flags != 0) {
    LogMessage(LogLevelKey, u"BIOS return error code = 0x%04x\r\n", Output.Flags);
    if (IsDataTypeNotSupported(Output.Flags)) {
      PrintScreenMessage(u"Data type not support.\r\n");
      return ZentiFail("SMI_PfatDataGetResult", u"Data type not support");
    }
    if ((Output.Flags & EXTRA_DATA_RETURN_CODE_VALID) == 0) {
      PrintScreenMessage(u"BIOS return data incorrect!\r\n");
      return ZentiFail("SMI_PfatDataGetResult", u"BIOS return data incorrect");
    }
    LogMessage(LogLevelKey, u"dwStructureSize = %d\r\nqwReturnCode    = 0x%lx\r\n", Output.dwStructureSize,
               Output.qwReturnCode);
    // The code is passed out only when the valid flag is set and the answer exceeds 23 bytes;
    // otherwise success is returned without writing it.
    if (Output.dwStructureSize > kLargestResultAnswer && ReturnCode != NULL) *ReturnCode = Output.qwReturnCode;
  }
  TraceExit("SMI_PfatDataGetResult");
  return TRUE;
}

// Stops at the first failing step, printing a blank line and that step's text. Index is used for
// the log and the one-byte 42h block number; Flag goes to 42h unchanged.
BOOLEAN WritePfatBlock(const UINT8 *Block, UINT32 Size, UINT32 Index, UINT8 Flag) {
  TraceEnter("WritePfatBlock");
  LogMessage(LogLevelDetail, u"%02d block updating (0x%02X)\r\n", Index, Flag);
  if (!GetStatus41h_Pfat(EXTRA_DATA_TYPE_PFAT_STATUS, EXTRA_DATA_SECOND_BYTE, Size, NULL))
    return BlockFailed(u"Error: PFAT interface error.\r\n", u"PFAT communication failed");
  // The block number is one byte: past 256 blocks it starts again at 0.
  if (!FuncZenti_42h(Flag, Block, Size, static_cast<UINT8>(Index)))
    return BlockFailed(u"Error: PFAT write error.\r\n", u"PFAT data write failed");
  // Starts at 0 so a result answer carrying no return code counts as success.
  UINT64 ReturnCode = 0;
  if (!SMI_PfatDataGetResult(&ReturnCode))
    return BlockFailed(u"ZENTI: Extra Data communcation error in SMI!\r\n", u"Get PFAT write result failed");
  if (ReturnCode != 0) {
    PrintScreenMessage(u"\r\n");
    PrintScreenMessage(u"Error: PFAT update failed.\r\nError code: 0x%016llX\r\n", ReturnCode);
    LogMessage(LogLevelKey, u" BIOS return code = 0x%lx\r\n", ReturnCode);
    return ZentiFail("WritePfatBlock", u"Write PFAT result not success");
  }
  TraceExit("WritePfatBlock");
  return TRUE;
}
