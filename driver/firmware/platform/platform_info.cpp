/*
 * Asks the firmware for platform information with ZENTI 11h and keeps the result for the rest of
 * the driver's life. FuncGetPlatformInfo prepares a tagged 4096-byte request. Zenti_11h passes it
 * in SMI buffer 2, with the 320-byte information area in buffer 1. Process11hOutputData turns the
 * answer into UTF-16 texts and the BIOS control switches. Both records live in file-scope state:
 * SMI_GetPlatformInfo fills it on its first call, the getters read it, and ResetPlatformInfoAtLoad
 * clears it.
 */
#include "firmware/platform/platform_info.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kPlatformInfoFunction = 0x11;
constexpr UINT32 kModelNameBytes = 64;
constexpr UINT32 kVersionBytes = 256;
constexpr CHAR8 kBufferTag[8] = {'$', 'B', 'U', 'F', 'F', 'E', 'R', '_'};

// Filled only by a successful FuncGetPlatformInfo; stays zero otherwise.
PlatformInfo CurrentPlatformInfo = {};
BiosControlSwitch CurrentSwitch = {};
// InfoAsked marks that the first SMI_GetPlatformInfo ran; InfoResult keeps its result for every
// later call.
UINT8 InfoAsked = 0;
UINT8 InfoResult = FALSE;

BOOLEAN SwitchBit(UINT32 Value, UINT32 Index) { return (Value >> Index & 1) != 0; }

// An empty answer reads "N/A".
VOID SetText(CHAR16 *Text, const UINT8 *Answered, UINT32 Bytes) {
  // All 256 characters are zeroed first, and Bytes is at most 256 (128 characters), so the text
  // always keeps a terminator. A first character of zero gives the three-letter fallback.
  ZeroBuffer(Text, PLATFORM_INFO_TEXT_CHARS * sizeof(CHAR16));
  CopyBuffer(Text, Answered, Bytes);
  if (Text[0] == 0) {
    Text[0] = u'N';
    Text[1] = u'/';
    Text[2] = u'A';
  }
}

}  // namespace

BOOLEAN Prepare11hInputStructure(VOID *Buffer, UINT32 Size) {
  TraceEnter("Prepare11hInputStructure");
  // The buffer must hold the 8-byte tag and the 4-byte size, 12 bytes in all.
  if (Buffer == NULL || Size < sizeof(kBufferTag) + sizeof(UINT32))
    return ZentiFail("Prepare11hInputStructure", kZentiInputNull);
  ZeroBuffer(Buffer, Size);
  CopyBuffer(Buffer, kBufferTag, sizeof(kBufferTag));
  // Size is stored as a little-endian UINT32 right after the tag; for 4096 the bytes at offsets
  // 8-11 are 00 10 00 00.
  CopyBuffer(static_cast<UINT8 *>(Buffer) + sizeof(kBufferTag), &Size, sizeof(Size));
  TraceExit("Prepare11hInputStructure");
  return TRUE;
}

BOOLEAN Zenti_11h(VOID *Input, PlatformInfoAnswer *Answer) {
  TraceEnter("Zenti_11h");
  if (Input == NULL || Answer == NULL) return ZentiFail("Zenti_11h", kZentiInputNull);
  UINT32 Buffer1 = 0;
  UINT32 Buffer2 = 0;
  UINT8 BiosSwitch = 0;
  UINT32 ExtendSwitch = 0;
  auto Attempt = [&](UINT8 *Status) -> BOOLEAN {
    // Both buffers are reloaded on every attempt, so a repeat starts from the caller's area and
    // request, not from what an earlier try left.
    if (!CopyToPhysicalMemory(SMI_BUFFER_1, Answer->Information, PLATFORM_INFO_AREA_SIZE, &Buffer1)) return FALSE;
    if (!CopyToPhysicalMemory(SMI_BUFFER_2, Input, PLATFORM_INFO_INPUT_SIZE, &Buffer2)) return FALSE;
    *Status = ZentiSmi_11h(Buffer1, Buffer2, &BiosSwitch, &ExtendSwitch);
    return TRUE;
  };
  const UINT8 Status = RepeatZentiCall(kPlatformInfoFunction, Attempt);
  Answer->Status = Status;
  // Only a missing answer skips the copy-back; any answered status, success or not, brings both
  // buffers back before the success test.
  if (Status == ZENTI_NO_ANSWER) return ZentiFail("Zenti_11h", kZentiCallDriverFailed);
  CopyFromPhysicalMemory(Buffer1, PLATFORM_INFO_AREA_SIZE, Answer->Information);
  CopyFromPhysicalMemory(Buffer2, PLATFORM_INFO_INPUT_SIZE, Input);
  if (Status != ZENTI_SUCCESS) return ZentiFail("Zenti_11h", kZentiNotSuccess);
  LogMessage(LogLevelDetail, u"===== Platform Info =====\r\n");
  DumpHexData(Answer->Information, PLATFORM_INFO_AREA_SIZE);
  LogMessage(LogLevelDetail, u"BIOS switch: 0x%02X\r\n", BiosSwitch);
  LogMessage(LogLevelDetail, u"Extend switch: 0x%08X\r\n", ExtendSwitch);
  // The switch bytes reach the answer only on success.
  Answer->BiosSwitch = BiosSwitch;
  Answer->ExtendSwitch = ExtendSwitch;
  TraceExit("Zenti_11h");
  return TRUE;
}

BOOLEAN Process11hOutputData(const PlatformInfoAnswer *Answer, PlatformInfo *Info, BiosControlSwitch *Switch) {
  TraceEnter("Process11hOutputData");
  if (Answer == NULL || Info == NULL || Switch == NULL) return ZentiFail("Process11hOutputData", kZentiInputNull);
  SetText(Info->ModelName, Answer->Information, kModelNameBytes);
  SetText(Info->Version, Answer->Information + kModelNameBytes, kVersionBytes);
  const UINT8 S = Answer->BiosSwitch;
  const UINT32 E = Answer->ExtendSwitch;
  // Bits 0-3 map straight through and bits 4-6 are inverted. For example, S = 50h gives
  // DisplayModelName 0, CompareBeforeWrite 0 and DisplayModelVersion 1, with the four plain
  // switches 0.
  Switch->CheckModelName = SwitchBit(S, 0);
  Switch->CheckModelVersion = SwitchBit(S, 1);
  Switch->DisplayModelName = !SwitchBit(S, 4);
  Switch->DisplayModelVersion = !SwitchBit(S, 5);
  Switch->AllowSameVersionUpdate = SwitchBit(S, 2);
  Switch->CompareBeforeWrite = !SwitchBit(S, 6);
  Switch->VerifyFileChecksum = SwitchBit(S, 3);
  // ALP is allowed only when both bit 7 and the extend switch's bit 0 are set, unless the vendor
  // rule forces it on.
  Switch->AllowAlpCommand = SwitchBit(S, 7) ? SwitchBit(E, 0) : FALSE;
  if (PciSubsystemVendorRules().AlpAlwaysAllowed) Switch->AllowAlpCommand = TRUE;
  LogBiosControlSwitch(Switch);
  TraceExit("Process11hOutputData");
  return TRUE;
}

VOID LogBiosControlSwitch(const BiosControlSwitch *Switch) {
  if (Switch == NULL) return;
  LogMessage(LogLevelDetail, u" (11h) BIOS control switch setting\r\n---------------------------+-------\r\n");
  LogMessage(LogLevelDetail, u"          Check Model Name | %d\r\n", Switch->CheckModelName);
  LogMessage(LogLevelDetail, u"       Check Model Version | %d\r\n", Switch->CheckModelVersion);
  LogMessage(LogLevelDetail, u" Allow Same Version Update | %d\r\n", Switch->AllowSameVersionUpdate);
  LogMessage(LogLevelDetail, u"      Verify File Checksum | %d\r\n", Switch->VerifyFileChecksum);
  LogMessage(LogLevelDetail, u"        Display Model Name | %d\r\n", Switch->DisplayModelName);
  LogMessage(LogLevelDetail, u"     Display Model Version | %d\r\n", Switch->DisplayModelVersion);
  LogMessage(LogLevelDetail, u"      Compare Before Write | %d\r\n", Switch->CompareBeforeWrite);
  LogMessage(LogLevelDetail, u"         Allow ALP Command | %d\r\n", Switch->AllowAlpCommand);
}

BOOLEAN FuncGetPlatformInfo(PlatformInfo *Out) {
  TraceEnter("FuncGetPlatformInfo");
  VOID *Input = AllocateZeroMemory(PLATFORM_INFO_INPUT_SIZE);
  if (Input == NULL) return ZentiFail("FuncGetPlatformInfo", u"Allocate Memory Fail");
  // Cannot fail here: the buffer is non-null and 4096 bytes exceed the 12 required.
  Prepare11hInputStructure(Input, PLATFORM_INFO_INPUT_SIZE);
  PlatformInfoAnswer Answer = {};
  if (!Zenti_11h(Input, &Answer)) {
    FreeMemory(&Input);
    return ZentiFail("FuncGetPlatformInfo", kZentiFailed);
  }
  // All three inputs are non-null, so this always succeeds and updates both module records.
  Process11hOutputData(&Answer, &CurrentPlatformInfo, &CurrentSwitch);
  FreeMemory(&Input);
  if (Out != NULL) *Out = CurrentPlatformInfo;
  TraceExit("FuncGetPlatformInfo");
  return TRUE;
}

BOOLEAN DataGetPlatformInfo(PlatformInfo *Out) {
  if (Out != NULL) *Out = CurrentPlatformInfo;
  return TRUE;
}

BOOLEAN SMI_GetPlatformInfo(PlatformInfo *Out) {
  if (!InfoAsked) {
    InfoAsked = 1;
    InfoResult = FuncGetPlatformInfo(Out);
    return InfoResult;
  }
  if (!InfoResult) return FALSE;
  return DataGetPlatformInfo(Out);
}

VOID GetBiosControlSwitch(BiosControlSwitch *Out) {
  if (Out != NULL) *Out = CurrentSwitch;
}

BOOLEAN IsAlpCommandAllowed() { return CurrentSwitch.AllowAlpCommand; }

// CompareBeforeWrite is 0 when bit 6 of the BIOS switch was set.
BOOLEAN IsCompareBeforeWriteDisabled() { return CurrentSwitch.CompareBeforeWrite == 0; }

VOID ResetPlatformInfoAtLoad() {
  // Clearing the first-call flags as well means the next SMI_GetPlatformInfo asks the firmware
  // again.
  ZeroVariable(CurrentPlatformInfo);
  ZeroVariable(CurrentSwitch);
  ZeroVariable(InfoAsked);
  ZeroVariable(InfoResult);
}
