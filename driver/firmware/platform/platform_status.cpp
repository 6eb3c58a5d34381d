/*
 * Runs the ZENTI 10h platform status exchange that decides whether the platform may be flashed.
 * FuncIsSupport builds the tool introduction with Prepare10hInputStructure. Zenti_10h sends it in
 * buffer 1 and reads back the 1024-byte answer written over it. Process10hOutputData maps the
 * answer onto PlatformStatus and extracts the BIOS check structure and command filter. The results
 * go to module state (status record, power status, filter table, permission flag), which the
 * getters read and ResetPlatformStatusAtLoad clears; SMI_IsSupport runs the whole check once and
 * keeps its result.
 */
#include "firmware/platform/platform_status.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/transport/acpi_tables.h"
#include "firmware/platform/platform_status_state.h"
#include "firmware/transport/zenti_transport.h"

PlatformStatus CurrentPlatformStatus = {};
UINT8 VendorIdFromFirmware = 0;

namespace {

constexpr UINT8 kPlatformStatusFunction = 0x10;
constexpr UINT32 kTagLength = 8;
constexpr UINT32 kFilterHeadLength = 12;  // tag and block size
constexpr UINT32 kAnswerFieldsLength = 54;  // answer bytes 0-53 go to record offsets 4-57
constexpr UINT32 kAnswerFieldsOffset = 4;
constexpr UINT32 kBiosCheckMinimumSize = 13;
constexpr UINT32 kLoggedAnswerLength = 64;

// Tags kept with '~' in front so that the image does not hold them whole.
constexpr CHAR8 kStoredVersionTag[] = "~VER";
constexpr CHAR8 kStoredInterfaceTag[] = "~ZENTI";
constexpr CHAR8 kStoredBiosCheckTag[] = "~BIOSCHK";
constexpr CHAR8 kStoredFilterTag[] = "~CMDFILT";

PowerStatus CurrentPowerStatus = {};
CommandFilterTable CurrentFilterTable = {};
// PermissionGranted mirrors AH == 1 of the last successful Zenti_10h; SupportChecked and
// SupportResult hold SMI_IsSupport's first result.
UINT8 PermissionGranted = 0;
UINT8 SupportChecked = 0;
UINT8 SupportResult = FALSE;

// The tag with its '$' into Out (Length bytes, no terminator).
VOID BuildTag(CHAR8 *Out, const CHAR8 *Stored, UINT32 Length) {
  // Only Length bytes are copied, so for "~VER" into the 4-byte field the stored string's trailing
  // NUL is left out.
  CopyBuffer(Out, Stored, Length);
  SetSignaturePrefix(Out);
}

// The filter block at Offset of the answer, cut to the answer and to the 16
// mask bytes of the table; a block size below its 12-byte head has no groups.
VOID DecodeCommandFilter(const UINT8 *Answer, UINT32 Length, UINT32 Offset, PlatformStatus *Status) {
  Status->CommandFilterPresent = 1;
  // Offset is where the tag was found, so Available counts the tag itself; the first 28 of those
  // bytes, or fewer at the end of the answer, are kept.
  const UINT32 Available = Length - Offset;
  const UINT32 Kept = Available < sizeof(Status->CommandFilterBlock) ? Available : sizeof(Status->CommandFilterBlock);
  ZeroBuffer(Status->CommandFilterBlock, sizeof(Status->CommandFilterBlock));
  CopyBuffer(Status->CommandFilterBlock, Answer + Offset, Kept);
  // Without a full 12-byte head the block size cannot be read, so the block stays marked present
  // with no groups.
  if (Available < kFilterHeadLength) return;
  // The block size sits right after the 8-byte tag and includes the head.
  const UINT32 BlockSize = ReadUnaligned32(Answer + Offset + kTagLength);
  const UINT32 Logged = BlockSize < Available ? BlockSize : Available;
  LogMessage(LogLevelDetail, u"===== Command Filter Table =====\r\n");
  DumpHexData(Answer + Offset, Logged);
  if (BlockSize < kFilterHeadLength) return;
  // The group count is the block size less its head, cut to what the answer holds and to the 16
  // mask bytes. For example, BlockSize 20h with 100 bytes available gives 20, then 16.
  UINT32 Groups = BlockSize - kFilterHeadLength;
  if (Groups > Available - kFilterHeadLength) Groups = Available - kFilterHeadLength;
  if (Groups > sizeof(CurrentFilterTable.Mask)) Groups = sizeof(CurrentFilterTable.Mask);
  CurrentFilterTable.GroupCount = Groups;
  CopyBuffer(CurrentFilterTable.Mask, Answer + Offset + kFilterHeadLength, Groups);
}

}  // namespace

BOOLEAN Prepare10hInputStructure(ToolInformation *Info) {
  TraceEnter("Prepare10hInputStructure");
  if (Info == NULL) return ZentiFail("Prepare10hInputStructure", kZentiInputNull);
  // Zeroing first leaves no stray bytes in the 18-byte record, since each field is filled without
  // a terminator.
  ZeroBuffer(Info, sizeof(*Info));
  BuildTag(Info->VersionTag, kStoredVersionTag, sizeof(Info->VersionTag));
  Info->Major = 0x04;
  Info->Minor = 0x00;
  CopyBuffer(Info->Build, "206", sizeof(Info->Build));
  BuildTag(Info->InterfaceTag, kStoredInterfaceTag, sizeof(Info->InterfaceTag));
  CopyBuffer(Info->InterfaceVersion, "213", sizeof(Info->InterfaceVersion));
  TraceExit("Prepare10hInputStructure");
  return TRUE;
}

BOOLEAN FindCommandFilterSignature(const UINT8 *Answer, UINT32 Length, UINT32 *Offset) {
  if (Answer == NULL) return FALSE;
  CHAR8 Tag[kTagLength];
  BuildTag(Tag, kStoredFilterTag, kTagLength);
  return FindBytePattern(Answer, Length, Tag, kTagLength, Offset);
}

BOOLEAN Process10hOutputData(const UINT8 *Answer, UINT32 Length, PlatformStatus *Status) {
  TraceEnter("Process10hOutputData");
  if (Answer == NULL || Status == NULL) return ZentiFail("Process10hOutputData", kZentiInputNull);
  ZeroBuffer(Status, sizeof(*Status));
  // Answer bytes land from AcPlug onward: byte 0 is AcPlug, byte 13 the BIOS check tag, bytes
  // 26-53 the filter block area. Status, Permission, InterfaceVersion and the two trailing flags
  // stay zero here.
  CopyBuffer(reinterpret_cast<UINT8 *>(Status) + kAnswerFieldsOffset, Answer,
             Length < kAnswerFieldsLength ? Length : kAnswerFieldsLength);

  CHAR8 BiosCheckTag[kTagLength];
  BuildTag(BiosCheckTag, kStoredBiosCheckTag, kTagLength);
  if (AreBuffersEqual(Status->BiosCheck.Tag, BiosCheckTag, kTagLength)) {
    LogMessage(LogLevelDetail, u" BIOS Check Structure Size: 0x%X\r\n", Status->BiosCheck.Size);
    // 13 is the structure's full size, so CheckBvdt lies inside what the firmware declared; only a
    // declared 0 sets the skip.
    if (Status->BiosCheck.Size >= kBiosCheckMinimumSize && Status->BiosCheck.CheckBvdt == 0) Status->SkipBvdtCheck = 1;
  }

  // Cleared before the search, so an answer without a filter tag leaves no groups from an earlier
  // call.
  ZeroBuffer(&CurrentFilterTable, sizeof(CurrentFilterTable));
  UINT32 Offset = 0;
  if (FindCommandFilterSignature(Answer, Length, &Offset)) DecodeCommandFilter(Answer, Length, Offset, Status);
  TraceExit("Process10hOutputData");
  return TRUE;
}

BOOLEAN Zenti_10h(const ToolInformation *Info, PlatformStatus *Status) {
  TraceEnter("Zenti_10h");
  if (Info == NULL || Status == NULL) return ZentiFail("Zenti_10h", kZentiInputNull);
  auto *Answer = static_cast<UINT8 *>(AllocateZeroMemory(PLATFORM_STATUS_ANSWER_SIZE));
  if (Answer == NULL) return ZentiFail("Zenti_10h", u"Allocate memory failed");
  LogMessage(LogLevelDetail, u"===== Tool Information =====\r\n");
  DumpHexData(Info, sizeof(*Info));

  // A local copy is sent, so the caller's const record is not the buffer the firmware writes over.
  ToolInformation Request = *Info;
  ZentiBufferDescriptor Descriptor = {};
  SetSmiBufferDesc(&Descriptor.Half[0], &Request, sizeof(Request), ZENTI_REGISTER_EDI);
  ZentiRegisterBlock Block = {};
  if (!TriggerSmi(TRUE, kPlatformStatusFunction, 0, 0, ZENTI_BUFFER1_ADDRESS, &Descriptor, &Block)) {
    FreeMemory(&Answer);
    return ZentiFail("Zenti_10h", kZentiCallDriverFailed);
  }
  const UINT8 Al = ZentiStatusOf(Block);
  // AH is bits 8-15 of EAX and CX the low 16 bits of ECX, both taken before the buffer copy-back.
  const UINT8 Ah = static_cast<UINT8>(Block.Eax >> 8);
  const UINT16 Cx = static_cast<UINT16>(Block.Ecx);
  // The firmware writes its answer over the request in buffer 1.
  SetSmiBufferDesc(&Descriptor.Half[0], Answer, PLATFORM_STATUS_ANSWER_SIZE, ZENTI_REGISTER_EDI);
  // Half 0 now points at Answer with the full 1024 bytes, so the copy-back fills Answer rather
  // than the 18-byte Request.
  CopySmiBuffersBack(&Descriptor);
  if (Al != ZENTI_SUCCESS) {
    FreeMemory(&Answer);
    return ZentiFail("Zenti_10h", kZentiNotSuccess);
  }
  LogMessage(LogLevelDetail, u"===== Platform Status =====\r\n");
  DumpHexData(Answer, kLoggedAnswerLength);
  // Process10hOutputData zeroes the record, so the register values are stored after it.
  Process10hOutputData(Answer, PLATFORM_STATUS_ANSWER_SIZE, Status);
  Status->Status = Al;
  Status->Permission = Ah;
  Status->InterfaceVersion = Cx;
  FreeMemory(&Answer);
  PermissionGranted = Status->Permission == 1;
  TraceExit("Zenti_10h");
  return TRUE;
}

BOOLEAN FuncIsSupport() {
  TraceEnter("FuncIsSupport");
  ToolInformation Info;
  if (!Prepare10hInputStructure(&Info)) return ZentiFail("FuncIsSupport", u"Fill tool information failed");
  PlatformStatus Status = {};
  if (!Zenti_10h(&Info, &Status)) return ZentiFail("FuncIsSupport", kZentiFailed);
  // Only the default vendor ID is revised, and only on a platform that IsOemZPlatform accepts.
  if (Status.PlatformVendorId == VENDOR_ID_DEFAULT && IsOemZPlatform()) {
    Status.PlatformVendorId = VENDOR_ID_OEM_Z;
    LogMessage(LogLevelDetail, u" Revise Vendor ID from 0x%04X to 0x%04X for OEM\r\n", VENDOR_ID_DEFAULT,
               VENDOR_ID_OEM_Z);
  }
  // The record and power status are stored before the permission and version tests, so a rejected
  // platform still leaves them readable.
  CurrentPlatformStatus = Status;
  VendorIdFromFirmware = 1;
  LogPlatformStatus(&CurrentPlatformStatus);
  CurrentPowerStatus.AcPresent = Status.AcPlug == 1;
  // A DcLife of 0 or above 100 counts as no battery.
  CurrentPowerStatus.BatteryPresent = Status.DcLife >= 1 && Status.DcLife <= 100;
  CurrentPowerStatus.DcBound = Status.DcBound;
  CurrentPowerStatus.DcLife = Status.DcLife;
  if (Status.Permission != 1) {
    PrintScreenMessage(u"\r\nError: Update failed!\r\nCurrent system cannot support this version of flash utility.\r\n");
    return ZentiFail("FuncIsSupport", u"BIOS not support ZENTI");
  }
  // Compares the 16-bit CX against ZENTI_MINIMUM_INTERFACE_VERSION as a plain number.
  if (Status.InterfaceVersion < ZENTI_MINIMUM_INTERFACE_VERSION)
    return ZentiFail("FuncIsSupport", u"BIOS ZENTI version too old");
  TraceExit("FuncIsSupport");
  return TRUE;
}

BOOLEAN SMI_IsSupport() {
  // The first check's result, even a failure, is returned for every later call until
  // ResetPlatformStatusAtLoad.
  if (!SupportChecked) {
    SupportChecked = 1;
    SupportResult = FuncIsSupport();
  }
  return SupportResult;
}

VOID LogPlatformStatus(const PlatformStatus *Status) {
  if (Status == NULL) return;
  LogMessage(LogLevelDetail, u" Platform Information\r\n");
  LogMessage(LogLevelDetail, u"------------------+---------\r\n");
  LogMessage(LogLevelDetail, u"       Permission | %d\r\n", Status->Permission);
  LogMessage(LogLevelDetail, u"      Return Code | 0x%02X\r\n", Status->Status);
  LogMessage(LogLevelDetail, u"    ZENTI Version | 0x%04X\r\n", Status->InterfaceVersion);
  LogMessage(LogLevelDetail, u"  Skip BVDT Check | %d\r\n", Status->SkipBvdtCheck);
  LogMessage(LogLevelDetail, u"   Command Filter | %d\r\n", Status->CommandFilterPresent);
  LogMessage(LogLevelDetail, u"                  |\r\n");
  LogMessage(LogLevelDetail, u"          AC Plug | %d\r\n", Status->AcPlug);
  LogMessage(LogLevelDetail, u"          DC Life | %d\r\n", Status->DcLife);
  LogMessage(LogLevelDetail, u"         DC Bound | %d\r\n", Status->DcBound);
  LogMessage(LogLevelDetail, u"           Help 1 | 0x%08X\r\n", Status->Help1);
  LogMessage(LogLevelDetail, u"           Help 2 | 0x%08X\r\n", Status->Help2);
  LogMessage(LogLevelDetail, u"        Vendor ID | 0x%04X\r\n", Status->PlatformVendorId);
  // The check structure is logged only when it set the skip flag.
  if (Status->SkipBvdtCheck) {
    // One extra zero byte makes the 8-byte tag printable as a string.
    CHAR8 Tag[kTagLength + 1] = {};
    CopyBuffer(Tag, Status->BiosCheck.Tag, kTagLength);
    LogMessage(LogLevelDetail, u"                  |\r\n");
    LogMessage(LogLevelDetail, u"        Signature | %a\r\n", Tag);
    LogMessage(LogLevelDetail, u"      Struct Size | %d\r\n", Status->BiosCheck.Size);
    LogMessage(LogLevelDetail, u"       Check BVDT | %d\r\n", Status->BiosCheck.CheckBvdt);
  }
}

BOOLEAN GetPowerStatus(PowerStatus *Out) {
  if (Out == NULL) return FALSE;
  *Out = CurrentPowerStatus;
  return TRUE;
}

BOOLEAN GetCommandFilterTable(CommandFilterTable *Out) {
  if (Out == NULL) return FALSE;
  *Out = CurrentFilterTable;
  return TRUE;
}

BOOLEAN HasFlashPermission() { return PermissionGranted; }

BOOLEAN IsCommandFilterPresent() { return CurrentPlatformStatus.CommandFilterPresent; }

const PlatformStatus *GetPlatformStatus() { return &CurrentPlatformStatus; }

VOID ResetPlatformStatusAtLoad() {
  ZeroVariable(CurrentPlatformStatus);
  ZeroVariable(VendorIdFromFirmware);
  ZeroVariable(CurrentPowerStatus);
  ZeroVariable(CurrentFilterTable);
  ZeroVariable(PermissionGranted);
  ZeroVariable(SupportChecked);
  ZeroVariable(SupportResult);
}
