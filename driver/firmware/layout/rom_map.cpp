/*
 * Reads the platform ROM map through ZENTI function 12h into a private-region list and a typed
 * protection-region list. The lists are held in a module cache that owns both allocations.
 * SMI_GetPlatformRomMap allocates the SMI buffers, Zenti_12h fills them, and
 * SetPlatformRomMapCache takes them over with counts found from their terminators. Readers get
 * fresh copies through GetPlatformRomMapCopy, or lists built from the image's region map through
 * GetBvdtRomMap, and GetRomMapInUse picks between the two. HandOut gives each list to the caller
 * or frees it.
 */
#include "firmware/layout/rom_map.h"

#include "control/config/ini_settings.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/layout/rom_region_types.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kRomMapFunction = 0x12;

struct PlatformRomMap {
  UINT32 PrivateCount;
  PrivateRegionEntry *PrivateList;
  ProtectRegionEntry *ProtectList;
  UINT32 ProtectCount;
};
// The cache owns both lists; SetPlatformRomMapCache frees them only when it stores different
// lists.
PlatformRomMap Cache = {};

// The scan stops at an entry whose Start is PRIVATE_LIST_END or at ROM_MAP_MAX_ENTRIES. 100
// entries of 8 bytes fill 800 of the 801 buffer bytes.
UINT32 CountPrivateEntries(const UINT8 *List) {
  UINT32 n = 0;
  while (n < ROM_MAP_MAX_ENTRIES &&
         ((const PrivateRegionEntry *)List)[n].Start != PRIVATE_LIST_END)
    ++n;
  return n;
}

// The protection list is scanned the same way on the type byte; 100 records of 9 bytes use 900 of
// the 901 bytes.
UINT32 CountProtectEntries(const UINT8 *List) {
  UINT32 n = 0;
  while (n < ROM_MAP_MAX_ENTRIES && ((const ProtectRegionEntry *)List)[n].Type != ROM_REGION_END) ++n;
  return n;
}

// A copy of Count records of RecordSize bytes; at least one byte is
// allocated so that an empty list is a list the caller can free.
VOID *CopyList(const VOID *List, UINT32 Count, UINT32 RecordSize) {
  const UINT32 Bytes = Count * RecordSize;
  VOID *Copy = AllocateZeroMemory(Bytes != 0 ? Bytes : 1);
  if (Copy != NULL && Bytes != 0) CopyBuffer(Copy, List, Bytes);
  return Copy;
}

// Hands out what the caller asked for and frees the rest.
BOOLEAN HandOut(UINT32 PrivateCount, PrivateRegionEntry *PrivateList, UINT32 ProtectCount,
                ProtectRegionEntry *ProtectList, UINT32 *PrivateCountOut, PrivateRegionEntry **PrivateListOut,
                UINT32 *ProtectCountOut, ProtectRegionEntry **ProtectListOut) {
  // The counts are written whether or not their lists are asked for.
  if (PrivateCountOut != NULL) *PrivateCountOut = PrivateCount;
  if (ProtectCountOut != NULL) *ProtectCountOut = ProtectCount;
  if (PrivateListOut != NULL)
    *PrivateListOut = PrivateList;
  else
    FreeMemory(&PrivateList);
  if (ProtectListOut != NULL)
    *ProtectListOut = ProtectList;
  else
    FreeMemory(&ProtectList);
  return TRUE;
}

}  // namespace

BOOLEAN Zenti_12h(RomMapRequest *Request, RomMapAnswer *Answer) {
  TraceEnter("Zenti_12h");
  if (Request == NULL || Request->PrivateList == NULL || Request->ProtectList == NULL || Answer == NULL)
    return ZentiFail("Zenti_12h", kZentiInputNull);
  ZentiRegisterBlock Block = {};
  ZentiBufferDescriptor Descriptor = {};
  // Here the private list goes in ESI and the protection list in EDI, the reverse of the 13h call.
  SetSmiBufferDesc(&Descriptor.Half[0], Request->PrivateList, PRIVATE_LIST_BUFFER_SIZE, ZENTI_REGISTER_ESI);
  SetSmiBufferDesc(&Descriptor.Half[1], Request->ProtectList, PROTECT_LIST_BUFFER_SIZE, ZENTI_REGISTER_EDI);
  if (!TriggerSmi(TRUE, kRomMapFunction, 0, ZENTI_BUFFER1_ADDRESS, ZENTI_BUFFER2_ADDRESS, &Descriptor, &Block))
    return ZentiFail("Zenti_12h", kZentiCallDriverFailed);
  // Answer lists that the caller left NULL are pointed at the request's buffers.
  if (Answer->PrivateList == NULL) Answer->PrivateList = Request->PrivateList;
  if (Answer->ProtectList == NULL) Answer->ProtectList = Request->ProtectList;
  Answer->Status = ZentiStatusOf(Block);
  CopySmiBuffersBack(&Descriptor);
  // Unlike 13h, a failed status is also reported through ShowZentiErrorMessage.
  if (Answer->Status != ZENTI_SUCCESS) {
    ShowZentiErrorMessage(kRomMapFunction, Answer->Status);
    return ZentiFail("Zenti_12h", kZentiNotSuccess);
  }
  LogMessage(LogLevelDetail, u"===== Private Region Map in Buffer (first 10) =====\r\n");
  DumpHexData(Request->PrivateList, 10 * sizeof(PrivateRegionEntry));
  LogMessage(LogLevelDetail, u"===== Protection Region Map in Buffer (first 10) =====\r\n");
  DumpHexData(Request->ProtectList, 96);
  TraceExit("Zenti_12h");
  return TRUE;
}

BOOLEAN SMI_GetPlatformRomMap() {
  TraceEnter("SMI_GetPlatformRomMap");
  UINT8 *PrivateList = (UINT8 *)AllocateZeroMemory(PRIVATE_LIST_BUFFER_SIZE);
  UINT8 *ProtectList = (UINT8 *)AllocateZeroMemory(PROTECT_LIST_BUFFER_SIZE);
  if (PrivateList == NULL || ProtectList == NULL) {
    FreeMemory(&PrivateList);
    FreeMemory(&ProtectList);
    return ZentiFail("SMI_GetPlatformRomMap", u"Allocate memory failed");
  }
  RomMapRequest Request = {PrivateList, ProtectList};
  RomMapAnswer Answer = {};
  if (!Zenti_12h(&Request, &Answer)) {
    FreeMemory(&PrivateList);
    FreeMemory(&ProtectList);
    return ZentiFail("SMI_GetPlatformRomMap", u"");
  }
  // The buffers are not copied. They pass to the cache, which from here on owns and frees them.
  SetPlatformRomMapCache(CountPrivateEntries(PrivateList), (PrivateRegionEntry *)PrivateList,
                         CountProtectEntries(ProtectList), (ProtectRegionEntry *)ProtectList);
  TraceExit("SMI_GetPlatformRomMap");
  return TRUE;
}

VOID SetPlatformRomMapCache(UINT32 PrivateCount, PrivateRegionEntry *PrivateList, UINT32 ProtectCount,
                            ProtectRegionEntry *ProtectList) {
  // The pointer test stops a list handed in again from being freed just before it is stored.
  if (Cache.PrivateList != PrivateList) FreeMemory(&Cache.PrivateList);
  if (Cache.ProtectList != ProtectList) FreeMemory(&Cache.ProtectList);
  Cache = {PrivateCount, PrivateList, ProtectList, ProtectCount};
  LogMessage(LogLevelDetail, u"Get Platform ROM map protection. (12h)\r\n");
  LogPrivateRegionMap(Cache.PrivateList, Cache.PrivateCount);
  LogProtectionRegionMap(Cache.ProtectList, Cache.ProtectCount);
}

BOOLEAN GetPlatformRomMapCopy(UINT32 *PrivateCount, PrivateRegionEntry **PrivateList, UINT32 *ProtectCount,
                              ProtectRegionEntry **ProtectList) {
  PrivateRegionEntry *Private = NULL;
  ProtectRegionEntry *Protect = NULL;
  if (PrivateList != NULL) {
    // A list is copied only when its out pointer is given, so callers never touch the kept map
    // itself.
    Private = (PrivateRegionEntry *)CopyList(Cache.PrivateList, Cache.PrivateCount, sizeof(PrivateRegionEntry));
    if (Private == NULL) return FALSE;
  }
  if (ProtectList != NULL) {
    Protect = (ProtectRegionEntry *)CopyList(Cache.ProtectList, Cache.ProtectCount, sizeof(ProtectRegionEntry));
    if (Protect == NULL) {
      // If the second copy fails, the first is freed, so nothing is handed out.
      FreeMemory(&Private);
      return FALSE;
    }
  }
  return HandOut(Cache.PrivateCount, Private, Cache.ProtectCount, Protect, PrivateCount, PrivateList, ProtectCount,
                 ProtectList);
}

BOOLEAN GetBvdtRomMap(UINT32 *PrivateCount, PrivateRegionEntry **PrivateList, UINT32 *ProtectCount,
                      ProtectRegionEntry **ProtectList) {
  TraceEnter("GetBvdtRomMap");
  const BvdtRegionMap *Map = NULL;
  UINT32 Count = 0;
  GetBvdtRegionMap(&Map, &Count);
  // A missing map counts as empty, and the count is clamped so that i stays below
  // BVDT_REGION_MAP_MAX_ENTRIES.
  if (Map == NULL) Count = 0;
  if (Count > BVDT_REGION_MAP_MAX_ENTRIES) Count = BVDT_REGION_MAP_MAX_ENTRIES;

  UINT32 Privates = 0;
  UINT32 Protects = 0;
  // The first pass counts each kind so that both lists can be allocated at their exact sizes. The
  // second pass then fills them in the same order.
  for (UINT32 i = 0; i < Count; ++i) {
    // End is inclusive: Start FFF00000h and End FFF0FFFFh give Size 10000h.
    const UINT32 Size = Map->End[i] - Map->Start[i] + 1;
    if (Map->Type[i] == ROM_REGION_PRIVATE)
      LogMessage(LogLevelDetail, u" Private region #%d [%08X] (%8X)\r\n", Privates++, Map->Start[i], Size);
    else
      LogMessage(LogLevelDetail, u" Protect region #%d [%08X] (%8X)\r\n", Protects++, Map->Start[i], Size);
  }
  // An empty kind still gets a one-byte allocation, as in CopyList, so the caller can always free
  // it.
  PrivateRegionEntry *Private =
      (PrivateRegionEntry *)AllocateZeroMemory(Privates != 0 ? Privates * sizeof(PrivateRegionEntry) : 1);
  ProtectRegionEntry *Protect =
      (ProtectRegionEntry *)AllocateZeroMemory(Protects != 0 ? Protects * sizeof(ProtectRegionEntry) : 1);
  if (Private == NULL || Protect == NULL) {
    FreeMemory(&Private);
    FreeMemory(&Protect);
    return ZentiFail("GetBvdtRomMap", u"Allocate memory failed");
  }
  UINT32 p = 0;
  UINT32 r = 0;
  for (UINT32 i = 0; i < Count; ++i) {
    const UINT32 Size = Map->End[i] - Map->Start[i] + 1;
    if (Map->Type[i] == ROM_REGION_PRIVATE)
      Private[p++] = {Map->Start[i], Size};
    else
      Protect[r++] = {Map->Type[i], Map->Start[i], Size};
  }
  LogMessage(LogLevelDetail, u"===== BVDT Private MAP =====\r\n");
  DumpHexData(Private, Privates * sizeof(PrivateRegionEntry));
  LogMessage(LogLevelDetail, u"===== BVDT Protection MAP =====\r\n");
  DumpHexData(Protect, Protects * sizeof(ProtectRegionEntry));
  TraceExit("GetBvdtRomMap");
  return HandOut(Privates, Private, Protects, Protect, PrivateCount, PrivateList, ProtectCount, ProtectList);
}

BOOLEAN GetRomMapInUse(UINT32 *PrivateCount, PrivateRegionEntry **PrivateList, UINT32 *ProtectCount,
                       ProtectRegionEntry **ProtectList) {
  // Both conditions are needed. With the setting but no image map loaded, the platform map is
  // used.
  if (IniSettings.ForceFlash.UseBvdtRomMap == 1 && IsBvdtRegionMapLoaded())
    return GetBvdtRomMap(PrivateCount, PrivateList, ProtectCount, ProtectList);
  return GetPlatformRomMapCopy(PrivateCount, PrivateList, ProtectCount, ProtectList);
}

UINT8 CountProtectRegionsOfType(UINT8 Type) {
  UINT32 Count = 0;
  ProtectRegionEntry *List = NULL;
  if (!GetRomMapInUse(NULL, NULL, &Count, &List)) return 0;
  UINT8 Found = 0;
  for (UINT32 i = 0; i < Count; ++i)
    if (List[i].Type == Type) ++Found;
  FreeMemory(&List);
  return Found;
}

BOOLEAN GetSpecifyProtectArea(UINT8 Type, UINT8 Index, UINT32 *Start, UINT32 *Size) {
  UINT32 Count = 0;
  ProtectRegionEntry *List = NULL;
  if (!GetRomMapInUse(NULL, NULL, &Count, &List)) return FALSE;
  BOOLEAN Found = FALSE;
  UINT32 Seen = 0;
  for (UINT32 i = 0; i < Count && !Found; ++i) {
    // Seen advances only on entries of the wanted type. Index 1 therefore picks the second entry
    // of that type, whatever types lie between.
    if (List[i].Type != Type || Seen++ != Index) continue;
    if (Start != NULL) *Start = List[i].Start;
    if (Size != NULL) *Size = List[i].Size;
    LogMessage(LogLevelDetail, u"[%Xh]  Address: %8Xh  Size: %Xh\r\n", Type, List[i].Start, List[i].Size);
    Found = TRUE;
  }
  FreeMemory(&List);
  return Found;
}

VOID ResetRomMapAtLoad() {
  // Counts and list pointers are zeroed together, so the cache reads as an empty map.
  ZeroVariable(Cache);
}
