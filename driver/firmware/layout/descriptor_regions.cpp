/*
 * Asks firmware function 17h through an SMI for two region maps, the board's and the one an
 * offered image's descriptor describes, keeps the 512-byte answer and sums up each map by type.
 * SMI_GetExternalRegionMap makes the ask at most once per run; StartExternalRegionRun and
 * ResetExternalRegionsAtLoad forget it. Lookups, type names and the printed tables read the kept
 * board map, which is the first 256 bytes of the answer. The ME-locked flag is separate run state
 * that only the two small functions touch.
 */
#include "firmware/layout/descriptor_regions.h"

#include "uefi/memory.h"

#include "base/console.h"
#include "base/log.h"
#include "base/printers.h"
#include "base/memory_helpers.h"
#include "firmware/layout/flash_part.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kDescriptorRegionsFunction = 0x17;

// Names by type, all in group 1, which is the group GetExternalRegionTypeName asks for; the end
// entry closes the list.
constexpr CodeTextEntry ExternalRegionTypeNames[] = {
    {1, EXT_REGION_DESCRIPTOR, u"Descriptor"},
    {1, EXT_REGION_BIOS, u"BIOS"},
    {1, EXT_REGION_ME, u"ME"},
    {1, EXT_REGION_GBE, u"GBE"},
    {1, EXT_REGION_PLATFORM_DATA, u"Platform Data"},
    {1, EXT_REGION_EC, u"EC"},
    {1, EXT_REGION_IGNITION_ME, u"Ignition ME"},
    {CODE_TEXT_END_GROUP, 0, NULL},
};

// Together with the result below, these record whether this run's ask has happened and what it
// returned.
UINT8 RegionMapStepDone = 0;
UINT8 RegionMapStepResult = FALSE;
// Board map at offset 0, image map at offset 256.
UINT8 KeptAnswer[EXTERNAL_REGION_ANSWER_SIZE] = {};
UINT32 BoardRegionCount = 0;
ExternalRegionSummary BoardSummary = {};
UINT32 ImageRegionCount = 0;
ExternalRegionSummary ImageSummary = {};
UINT8 MeRegionLocked = 0;

// Entries are 10 packed bytes, so at most 16 of them read 160 bytes, well inside each 256-byte
// map.
const ExternalRegionEntry *BoardMap() { return (const ExternalRegionEntry *)KeptAnswer; }
const ExternalRegionEntry *ImageMap(const UINT8 *Maps) {
  return (const ExternalRegionEntry *)(Maps + EXTERNAL_REGION_MAP_SIZE);
}

}  // namespace

BOOLEAN Zenti_17h(ExternalRegionRequest *Request, ExternalRegionAnswer *Answer) {
  TraceEnter("Zenti_17h");
  if (Request == NULL || Answer == NULL) return ZentiFail("Zenti_17h", kZentiInputNull);
  ZentiRegisterBlock Block = {};
  ZentiBufferDescriptor Descriptor = {};
  // Half 0 describes the 512-byte answer buffer, half 1 the offered image; the SMI gets the image
  // size and the two fixed buffer addresses.
  SetSmiBufferDesc(&Descriptor.Half[0], Answer->Maps, EXTERNAL_REGION_ANSWER_SIZE, ZENTI_REGISTER_EDI);
  SetSmiBufferDesc(&Descriptor.Half[1], Request->Image, Request->Size, ZENTI_REGISTER_ESI);
  if (!TriggerSmi(TRUE, kDescriptorRegionsFunction, Request->Size, ZENTI_BUFFER2_ADDRESS, ZENTI_BUFFER1_ADDRESS, &Descriptor,
                  &Block))
    return ZentiFail("Zenti_17h", kZentiCallDriverFailed);
  Answer->Status = ZentiStatusOf(Block);
  // The answer is copied back and logged even when the status is not a success, before that status
  // is checked.
  CopyFromPhysicalMemory(Descriptor.Half[0].PhysicalAddress, EXTERNAL_REGION_ANSWER_SIZE, Answer->Maps);
  LogMessage(LogLevelDetail, u"===== External Region Map Info (Board) =====\r\n");
  // Only the first 64 bytes of each map are logged.
  DumpHexData(Answer->Maps, 64);
  LogMessage(LogLevelDetail, u"===== External Region Map Info (Image) =====\r\n");
  DumpHexData(Answer->Maps + EXTERNAL_REGION_MAP_SIZE, 64);
  if (Answer->Status != ZENTI_SUCCESS) return ZentiFail("Zenti_17h", kZentiNotSuccess);
  TraceExit("Zenti_17h");
  return TRUE;
}

BOOLEAN FuncGetExternalRegionMap(const VOID *Image, UINT32 ImageSize) {
  TraceEnter("FuncGetExternalRegionMap");
  UINT8 *Buffer = (UINT8 *)AllocateZeroMemory(EXTERNAL_REGION_IMAGE_SIZE);
  if (Buffer == NULL) return ZentiFail("FuncGetExternalRegionMap", NULL);
  // An image shorter than 4 KiB is offered with zeros after its end.
  if (Image != NULL)
    CopyBuffer(Buffer, Image, ImageSize < EXTERNAL_REGION_IMAGE_SIZE ? ImageSize : EXTERNAL_REGION_IMAGE_SIZE);

  // Cleared before the ask, so a failed ask leaves both summaries and the kept answer zero.
  BoardSummary = {};
  ImageSummary = {};
  ZeroBuffer(KeptAnswer, sizeof(KeptAnswer));
  ExternalRegionRequest Request = {EXTERNAL_REGION_IMAGE_SIZE, Buffer};
  // The answer is large for a UEFI stack: it lives with the module.
  static ExternalRegionAnswer Answer;
  // Static storage is kept across calls, so it is cleared before every ask.
  Answer = {};
  const BOOLEAN Answered = Zenti_17h(&Request, &Answer);
  // The image copy is needed only during the call and is freed before the result is checked.
  FreeMemory(&Buffer);
  if (!Answered) return ZentiFail("FuncGetExternalRegionMap", kZentiFailed);

  // The maps are kept only after a successful ask.
  CopyBuffer(KeptAnswer, Answer.Maps, sizeof(KeptAnswer));
  LogMessage(LogLevelDetail, u"(Current)\r\n");
  ParseExternalRegionMap(BoardMap(), &BoardRegionCount, &BoardSummary);
  LogMessage(LogLevelDetail, u"(New)\r\n");
  ParseExternalRegionMap(ImageMap(KeptAnswer), &ImageRegionCount, &ImageSummary);
  TraceExit("FuncGetExternalRegionMap");
  return TRUE;
}

VOID StartExternalRegionRun() {
  RegionMapStepDone = 0;
  RegionMapStepResult = FALSE;
  ZeroMem(KeptAnswer, sizeof(KeptAnswer));
  BoardRegionCount = ImageRegionCount = 0;
  BoardSummary = {};
  ImageSummary = {};
}

BOOLEAN SMI_GetExternalRegionMap(const VOID *Image, UINT32 ImageSize) {
  // A FALSE result is kept too: a failed ask is not repeated until a new run starts.
  if (RegionMapStepDone == 0) {
    RegionMapStepDone = 1;
    RegionMapStepResult = FuncGetExternalRegionMap(Image, ImageSize);
  }
  return RegionMapStepResult;
}

VOID ParseExternalRegionMap(const ExternalRegionEntry *Entries, UINT32 *Count, ExternalRegionSummary *Summary) {
  if (Entries == NULL || Summary == NULL) return;
  UINT32 n = 0;
  while (n < MAX_EXTERNAL_REGIONS && Entries[n].Type != EXT_REGION_END) ++n;
  if (n == 0) return;
  FindExternalRegion(Entries, n, EXT_REGION_DESCRIPTOR, &Summary->Descriptor);
  FindExternalRegion(Entries, n, EXT_REGION_BIOS, &Summary->Bios);
  FindExternalRegion(Entries, n, EXT_REGION_ME, &Summary->Me);
  FindExternalRegion(Entries, n, EXT_REGION_EC, &Summary->Ec);
  FindExternalRegion(Entries, n, EXT_REGION_GBE, &Summary->Gbe);
  FindExternalRegion(Entries, n, EXT_REGION_PLATFORM_DATA, &Summary->PlatformData);
  FindExternalRegion(Entries, n, EXT_REGION_IGNITION_ME, &Summary->IgnitionMe);
  LogExternalRegionMap(Entries, n);
  if (Count != NULL) *Count = n;
}

BOOLEAN FindExternalRegion(const ExternalRegionEntry *Entries, UINT32 Count, UINT8 Type, ExternalRegionSlot *Out) {
  if (Entries == NULL || Out == NULL) return FALSE;
  if (Count > MAX_EXTERNAL_REGIONS) Count = MAX_EXTERNAL_REGIONS;
  for (UINT32 i = 0; i < Count; ++i) {
    if (Entries[i].Type != Type) continue;
    *Out = {Entries[i].Offset, Entries[i].Size, Entries[i].Access};
    return TRUE;
  }
  return FALSE;
}

VOID GetExternalRegionMap(ExternalRegionSummary *Out) {
  // Called out of order, the ask runs without an image, so the firmware gets 4 KiB of zeros.
  if (RegionMapStepDone == 0) {
    LogMessage(LogLevelDetail, u" [ERROR] SMI_GetExternalRegionMap must call before GetExternalRegionMap\r\n");
    SMI_GetExternalRegionMap(NULL, 0);
  }
  // After a failed ask this copies an all-zero summary.
  if (Out != NULL) *Out = BoardSummary;
}

BOOLEAN GetExternalRegionByType(UINT8 Type, ExternalRegionSlot *Out) {
  return FindExternalRegion(BoardMap(), BoardRegionCount, Type, Out);
}

BOOLEAN HasIgnitionMeRegion() {
  ExternalRegionSlot Slot;
  return GetExternalRegionByType(EXT_REGION_IGNITION_ME, &Slot);
}

VOID SetMeRegionLocked() { MeRegionLocked = 1; }
UINT8 IsMeRegionLocked() { return MeRegionLocked; }

const CHAR16 *GetExternalRegionTypeName(UINT8 Type) {
  return GetCodeDescription(ExternalRegionTypeNames, 1, Type);
}

namespace {

constexpr const CHAR16 *kMapHeader =
    u"                External Region MAP\r\n"
    u" Type |Start Addr| End Addr |   Size   |  Offset  |Access| Description \r\n"
    u"------+----------+----------+----------+----------+------+-------------\r\n";
constexpr const CHAR16 *kMapRow = u"  %02Xh | %08X | %08X | %8X | %8X |   %X  |%13s\r\n";

template <typename Printer>
VOID PrintMap(Printer Print, const ExternalRegionEntry *Entries, UINT32 Count) {
  // NULL entries select the kept board map with its parsed count.
  if (Entries == NULL) {
    Entries = BoardMap();
    Count = BoardRegionCount;
  }
  if (Count > MAX_EXTERNAL_REGIONS) Count = MAX_EXTERNAL_REGIONS;
  const UINT32 Base = GetRomBaseAddress();
  Print(kMapHeader);
  for (UINT32 i = 0; i < Count; ++i) {
    const ExternalRegionEntry Entry = Entries[i];
    // Offsets are relative to the ROM base: base 0xFF000000, offset 0x1000 and size 0x1000 print
    // as 0xFF001000 to 0xFF001FFF.
    Print(kMapRow, (UINT32)Entry.Type, Base + Entry.Offset, Base + Entry.Offset + Entry.Size - 1, Entry.Size,
          Entry.Offset, (UINT32)Entry.Access, GetExternalRegionTypeName(Entry.Type));
  }
  Print(u"\r\n");
}

}  // namespace

VOID ShowExternalRegionMap(const ExternalRegionEntry *Entries, UINT32 Count) {
  PrintMap(ScreenPrinter{}, Entries, Count);
}

VOID LogExternalRegionMap(const ExternalRegionEntry *Entries, UINT32 Count) {
  PrintMap(LogPrinter{LogLevelDetail}, Entries, Count);
}

// Unlike StartExternalRegionRun, this also clears the ME-locked flag.
VOID ResetExternalRegionsAtLoad() {
  ZeroVariable(RegionMapStepDone);
  ZeroVariable(RegionMapStepResult);
  ZeroVariable(KeptAnswer);
  ZeroVariable(BoardRegionCount);
  ZeroVariable(BoardSummary);
  ZeroVariable(ImageRegionCount);
  ZeroVariable(ImageSummary);
  ZeroVariable(MeRegionLocked);
}
