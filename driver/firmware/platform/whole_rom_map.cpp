/*
 * Asks the firmware once for its map of the BIOS flash regions, decodes the 13-byte items into
 * region records kept in this file, and serves them to later callers. SMI_GetWholeRomMap is the
 * entry point. Its first call runs FuncGetWholeRomMap, which raises the 1Eh call into a zeroed
 * heap buffer, decodes the answer with GetWholeRomMapFromBuffer into Regions and RegionCount, and
 * logs the table. Later calls only hand out the kept records and result. The count and type
 * lookups go through it too, so they start the read when it has not happened yet.
 * ResetWholeRomMapAtLoad clears the kept state so the next call reads again.
 */
#include "firmware/platform/whole_rom_map.h"

#include "base/console.h"
#include "base/log.h"
#include "base/printers.h"
#include "base/memory_helpers.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kWholeRomMapFunction = 0x1E;
constexpr UINT8 kEndType = 0xFF;
// At most the first 128 bytes are logged: nine whole items and one byte of the tenth.
constexpr UINT32 kRomMapLoggedBytes = 128;
constexpr UINT64 kFourGigabytes = 0x100000000ull;

WholeRomRegion Regions[WHOLE_ROM_MAP_MAX_REGIONS] = {};
UINT8 RegionCount = 0;
UINT8 MapRead = 0;
UINT8 MapResult = FALSE;

// Header and rows for both the log and the console.
template <typename Printer>
VOID PrintMap(Printer Print) {
  Print(u"                Whole BIOS Region MAP\r\n Type |Start Addr| End Addr |   Size   |  Offset  |Attrib| "
        u"Description \r\n------+----------+----------+----------+----------+------+-------------\r\n");
  for (UINT8 i = 0; i < RegionCount; ++i) {
    const WholeRomRegion &Region = Regions[i];
    Print(u"  %02Xh | %08lX | %08lX | %8X | %8X |   %lX  |%s\r\n", Region.Type, static_cast<UINT64>(Region.Start),
          static_cast<UINT64>(Region.End), Region.Size, Region.Offset, static_cast<UINT64>(Region.Attributes),
          GetRomRegionTypeName(Region.Type));
  }
}

}  // namespace

BOOLEAN Zenti_1Eh(VOID *Buffer, UINT32 Size, UINT8 *Status) {
  TraceEnter("Zenti_1Eh");
  if (Buffer == NULL) return ZentiFail("Zenti_1Eh", kZentiInputNull);
  ZentiBufferDescriptor Descriptor = {};
  // The answer buffer is the descriptor's only half, passed in EDI.
  SetSmiBufferDesc(&Descriptor.Half[0], Buffer, Size, ZENTI_REGISTER_EDI);
  ZentiRegisterBlock Block = {};
  if (!TriggerSmi(TRUE, kWholeRomMapFunction, 0, 0, ZENTI_BUFFER1_ADDRESS, &Descriptor, &Block))
    return ZentiFail("Zenti_1Eh", kZentiCallDriverFailed);
  CopySmiBuffersBack(&Descriptor);
  const UINT8 Answered = ZentiStatusOf(Block);
  // The answered status is handed out before the success test, so a caller also sees a failing
  // status.
  if (Status != NULL) *Status = Answered;
  if (Answered != ZENTI_SUCCESS) return ZentiFail("Zenti_1Eh", kZentiNotSuccess);
  LogMessage(LogLevelDetail, u"===== Whole BIOS Region MAP Information (Partial) =====\r\n");
  DumpHexData(Buffer, Size < kRomMapLoggedBytes ? Size : kRomMapLoggedBytes);
  TraceExit("Zenti_1Eh");
  return TRUE;
}

VOID GetWholeRomMapFromBuffer(const UINT8 *Answer, UINT32 Length, WholeRomRegion *Out, UINT8 *Count) {
  TraceEnter("GetWholeRomMapFromBuffer");
  if (Count != NULL) *Count = 0;
  if (Answer == NULL || Out == NULL || Count == NULL) {
    ZentiFail("GetWholeRomMapFromBuffer", kZentiInputNull);
    return;
  }
  const UINT32 RomBase = GetRomBaseAddress();
  UINT8 Taken = 0;
  // Items sit 13 bytes apart. The walk also stops once 200 records are taken, leaving any further
  // items unread, while an answer of 3328 bytes has room for 256.
  for (UINT64 Offset = 0; Taken < WHOLE_ROM_MAP_MAX_REGIONS; Offset += sizeof(WholeRomMapItem)) {
    // An item that does not lie wholly inside the answer ends the walk.
    if (Offset + sizeof(WholeRomMapItem) > Length) {
      LogMessage(LogLevelDetail, u"End of Buffer\r\n");
      break;
    }
    const UINT8 *Item = Answer + Offset;
    const UINT8 Type = Item[0];
    if (Type == kEndType) break;
    // Fields are read unaligned at bytes 1, 5 and 9 because the items are packed at a 13-byte
    // stride.
    const UINT32 Start = ReadUnaligned32(Item + 1);
    const UINT32 Size = ReadUnaligned32(Item + 5);
    // A skipped item takes no slot in Out, so Taken counts only kept records.
    if (Start < RomBase) {
      LogMessage(LogLevelDetail, u"Invalid item found (start address < ROM base address), skip it\r\n");
    } else if (Size > static_cast<UINT32>(kFourGigabytes - Start)) {  // in 32 bits: start 0 has no room
      LogMessage(LogLevelDetail, u"Invalid item found (start address + size over 4G), skip it\r\n");
    } else if (Size == 0) {
      LogMessage(LogLevelDetail, u"Invalid item found (start address or size is zero), skip it\r\n");
    } else {
      WholeRomRegion &Region = Out[Taken++];
      Region.Type = Type;
      Region.Offset = Start - RomBase;
      Region.Size = Size;
      Region.Start = Start;
      // Summed in 64 bits, and the check above keeps the result within 32 bits: Start FF000000h
      // with Size 01000000h exactly fills the room and gives End FFFFFFFFh.
      Region.End = static_cast<UINT32>(static_cast<UINT64>(Start) + Size - 1);
      Region.Attributes = ReadUnaligned32(Item + 9);
    }
  }
  *Count = Taken;
  TraceExit("GetWholeRomMapFromBuffer");
}

BOOLEAN FuncGetWholeRomMap() {
  TraceEnter("FuncGetWholeRomMap");
  // Room for 256 items; the buffer is freed on both paths below.
  auto *Answer = static_cast<UINT8 *>(AllocateZeroMemory(WHOLE_ROM_MAP_ANSWER_SIZE));
  if (Answer == NULL) return ZentiFail("FuncGetWholeRomMap", u"Allocate memory failed");
  if (!Zenti_1Eh(Answer, WHOLE_ROM_MAP_ANSWER_SIZE, NULL)) {
    FreeMemory(&Answer);
    return ZentiFail("FuncGetWholeRomMap", kZentiFailed);
  }
  // Decoded straight into the kept table; the whole buffer is walked unless an FFh item ends the
  // list first.
  GetWholeRomMapFromBuffer(Answer, WHOLE_ROM_MAP_ANSWER_SIZE, Regions, &RegionCount);
  LogWholeRomMap();
  FreeMemory(&Answer);
  TraceExit("FuncGetWholeRomMap");
  return TRUE;
}

BOOLEAN SMI_GetWholeRomMap(WholeRomRegion *Out, UINT8 *Count) {
  TraceEnter("SMI_GetWholeRomMap");
  // MapRead is set before the read is tried, so a failed read is not retried until the load reset
  // clears it.
  if (!MapRead) {
    MapRead = 1;
    MapResult = FuncGetWholeRomMap();
    // A failed read leaves nothing to hand out, whatever RegionCount held before.
    if (!MapResult) RegionCount = 0;
  }
  if (Count != NULL) *Count = RegionCount;
  // Out must have room for the kept count, which can be up to 200 records.
  if (Out != NULL) CopyBuffer(Out, Regions, RegionCount * sizeof(WholeRomRegion));
  TraceExit("SMI_GetWholeRomMap");
  return MapResult;
}

VOID LogWholeRomMap() {
  PrintMap(LogPrinter{LogLevelDetail});
}

VOID ShowWholeRomMap() {
  PrintMap(ScreenPrinter{});
}

UINT8 CountWholeRomRegions(UINT8 Type) {
  // A failed read and a type with no records both give 0.
  if (!SMI_GetWholeRomMap(NULL, NULL)) return 0;
  UINT8 Found = 0;
  for (UINT8 i = 0; i < RegionCount; ++i)
    if (Regions[i].Type == Type) ++Found;
  return Found;
}

BOOLEAN GetWholeRomRegionByType(UINT8 Type, WholeRomRegion *Region, UINT8 Index) {
  if (Region == NULL) return FALSE;
  // Zeroed first so every FALSE path after the NULL check leaves an empty record.
  ZeroBuffer(Region, sizeof(*Region));
  if (!SMI_GetWholeRomMap(NULL, NULL)) return FALSE;
  UINT8 Seen = 0;
  for (UINT8 i = 0; i < RegionCount; ++i) {
    if (Regions[i].Type != Type) continue;
    // Index counts only records of this type: with types 04h, 02h, 04h and Index 1, the second 04h
    // (record 2) is returned.
    if (Seen++ == Index) {
      *Region = Regions[i];
      return TRUE;
    }
  }
  return FALSE;
}

VOID ResetWholeRomMapAtLoad() {
  // Clearing MapRead makes the next lookup read the map again.
  ZeroVariable(Regions);
  ZeroVariable(RegionCount);
  ZeroVariable(MapRead);
  ZeroVariable(MapResult);
}
