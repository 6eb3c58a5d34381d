/*
 * Erases one flash region, chosen by its type, by writing FFh over each block of the given block
 * table whose address falls inside it. FindRegion looks the type up in the whole-ROM map first,
 * then among the protection areas. It turns a start and size into an inclusive end.
 * EraseRegionByDataType makes two passes over the same table: the first sums the sizes of the
 * matching blocks to size one FFh buffer, and the second writes each block from its own slice of
 * that buffer. Every exit goes through EraseEnd, so the trace is always closed.
 */
#include "firmware/update/preflash_erase.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/update/block_write.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/rom_map.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/platform/whole_rom_map.h"
#include "firmware/platform/zenti_variables.h"

namespace {

BOOLEAN EraseEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("EraseRegionByDataType", Reason);
  return Result;
}

// The region of the type as [Start, End]; FALSE when neither map has one.
BOOLEAN FindRegion(UINT8 Type, UINT32 *Start, UINT32 *End) {
  WholeRomRegion Region = {};
  if (GetWholeRomRegionByType(Type, &Region, 0)) {
    *Start = Region.Start;
    *End = Region.End;
    return TRUE;
  }
  LogMessage(LogLevelDetail, u"Nout found data type %02X in 1Eh, try 12h\r\n", Type);
  UINT32 Size = 0;
  if (GetSpecifyProtectArea(Type, 0, Start, &Size) && Size != 0) {
    // The last byte is Start + Size - 1, computed in 64 bits and clamped. For example, Start
    // FFFF0000h with Size 20000h gives 1_0000FFFFh, which becomes FFFFFFFFh.
    const UINT64 Last = static_cast<UINT64>(*Start) + Size - 1;
    *End = Last > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UINT32>(Last);
    return TRUE;
  }
  LogMessage(LogLevelDetail, u"Nout found data type %02X in 12h\r\n", Type);
  return FALSE;
}

}  // namespace

BOOLEAN EraseRegionByDataType(UINT8 Type, const BlockEntry *Table) {
  TraceEnter("EraseRegionByDataType");
  // This test comes before the table check, so NV storage on a secure-boot platform succeeds even
  // with a NULL table.
  if (Type == ROM_REGION_NV_STORAGE && IsSecureBootSupport()) return EraseEnd(TRUE, NULL);
  if (Table == NULL) return EraseEnd(FALSE, u"Input buffer is NULL");
  UINT32 Start = 0;
  UINT32 End = 0;
  if (!FindRegion(Type, &Start, &End)) {
    LogMessage(LogLevelDetail, u"Platform not report data type %02X, by pass\r\n", Type);
    return EraseEnd(TRUE, NULL);
  }

  // The FFh buffer covers every block that starts in the region, the last
  // one whole even where it reaches past the region's end.
  UINT32 Count = GetRomBlockCount();
  // The cap keeps both walks below within MAX_FLASH_BLOCK_COUNT entries, whatever count the ROM
  // reports.
  if (Count > MAX_FLASH_BLOCK_COUNT) Count = MAX_FLASH_BLOCK_COUNT;
  UINT64 Bytes = 0;
  for (UINT32 i = 0; i < Count; ++i)
    if (IsAddressInRange(Table[i].Address, End, Start)) Bytes += Table[i].Size;
  if (Bytes == 0) return EraseEnd(TRUE, NULL);
  // A total past 32 bits cannot be handed to the allocator, so it is reported the same way as a
  // failed allocation.
  if (Bytes > 0xFFFFFFFFull) return EraseEnd(FALSE, u"Allocate memory failed");
  UINT8 *Erased = static_cast<UINT8 *>(AllocateZeroMemory(static_cast<UINT32>(Bytes)));
  if (Erased == NULL) return EraseEnd(FALSE, u"Allocate memory failed");
  SetBuffer(Erased, static_cast<UINT32>(Bytes), 0xFF);

  UINT32 Offset = 0;
  // This pass must pick the same blocks in the same order as the sizing pass, so that Offset never
  // passes Bytes. For example, two matching 10000h blocks give Bytes 20000h and slices at 0 and
  // 10000h.
  for (UINT32 i = 0; i < Count; ++i) {
    if (!IsAddressInRange(Table[i].Address, End, Start)) continue;
    if (!SMI_WriteRom(Table[i].Address, Table[i].Size, Erased + Offset)) {
      FreeMemory(&Erased);
      return EraseEnd(FALSE, u"Pre flash erase data failed");
    }
    Offset += Table[i].Size;
  }
  FreeMemory(&Erased);
  return EraseEnd(TRUE, NULL);
}
