/*
 * Asks the firmware through ZENTI 21h how large the EC flash is, turns its answer into a table of
 * part sizes and checks EC images against the whole. The size code maps power-of-two sizes from 64
 * KiB to 2 MiB; code FFh means the answer record lists the parts itself. SMI_CheckEcPartSize asks
 * once per driver load with the first image size it sees. It keeps both the table and the outcome
 * of that question in file state until ResetEcPartSizeAtLoad clears them.
 */
#include "firmware/components/ec_part_size.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/config/ini_settings.h"
#include "control/config/platform_ini.h"
#include "firmware/transport/zenti_own_routines.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kEcPartSizeFunction = 0x21;
constexpr UINT32 kSmallestPart = 0x10000;
constexpr UINT8 kLargestCode = 0x05;
constexpr CHAR8 kRequestTag[8] = {'$', 'B', 'U', 'F', 'F', 'E', 'R', '_'};
constexpr CHAR8 kListTag[8] = {'$', 'E', 'C', 'I', 'N', 'F', 'O', '_'};
// The list record holds the tag at bytes 0-7, the part count at 8 and ten 32-bit sizes from 12,
// ending exactly at the 52-byte record size.
constexpr UINT32 kListCountOffset = 8;
constexpr UINT32 kListSizesOffset = 12;

EcPartTable PartTable = {};
// The first question of the driver load and its result.
UINT8 PartInfoAsked = 0;
UINT8 PartInfoResult = FALSE;

}  // namespace

UINT8 GetEcSizeCode(UINT32 Size) {
  for (UINT8 Code = 0; Code <= kLargestCode; ++Code)
    if (Size == kSmallestPart << Code) return Code;
  return EC_SIZE_CODE_OTHER;
}

UINT32 GetEcSizeFromCode(UINT8 Code, UINT32 Default) {
  if (Code <= kLargestCode) return kSmallestPart << Code;
  // Codes 06h to FEh have no size and give 0.
  return Code == EC_SIZE_CODE_OTHER ? Default : 0;
}

BOOLEAN Zenti_21h(const EcPartInfoInput *Input, EcPartInfoAnswer *Answer) {
  TraceEnter("Zenti_21h");
  if (Input == NULL || Answer == NULL) return ZentiFail("Zenti_21h", kZentiInputNull);
  LogMessage(LogLevelDetail, u"===== 21h Input =====\r\n");
  LogMessage(LogLevelDetail, u" EC image size 0x%X (%dK) index %2d\r\n", Input->ImageSize, Input->ImageSize / 1024,
             Input->SizeCode);
  DumpHexData(Input->Signature, 16);

  UINT32 Physical = 0;
  // Starts as the sent code, so the returned code is the sent one unless the call writes it.
  UINT8 Code = Input->SizeCode;
  // The 52 bytes from Signature on (tag, image size, zeros) go to buffer 1, and Physical receives
  // that buffer's address for reading the record back.
  Answer->Status = RepeatZentiCallWithBuffer1(kEcPartSizeFunction, Input->Signature, EC_PART_RECORD_SIZE, &Physical,
                                              [&](UINT32 Address) { return ZentiSmi_21h(Input->SizeCode, Address, &Code); });
  Answer->ReturnedCode = Code;
  // Without a buffer address the record is left as the caller gave it.
  if (Physical != 0) CopyFromPhysicalMemory(Physical, EC_PART_RECORD_SIZE, Answer->Record);

  // When the platform says to ignore 21h, a not-supported answer counts as success and the code is
  // taken from the image's own size, as if the firmware had answered it.
  if (GetIgnore21h() == 1 && Answer->Status == ZENTI_NOT_SUPPORTED) {
    LogMessage(LogLevelDetail, u" Ignore ZENTI 21h.\r\n");
    Answer->Status = ZENTI_SUCCESS;
    Answer->ReturnedCode = GetEcSizeCode(Input->ImageSize);
  }
  if (Answer->Status != ZENTI_SUCCESS) return ZentiFail("Zenti_21h", kZentiNotSuccess);
  const UINT32 PartSize = GetEcSizeFromCode(Answer->ReturnedCode, 0);
  LogMessage(LogLevelDetail, u"===== 21h Output =====\r\n");
  LogMessage(LogLevelDetail, u" EC part size 0x%X (%dK) Index %2X\r\n", PartSize, PartSize / 1024,
             Answer->ReturnedCode);
  DumpHexData(Answer->Record, EC_PART_RECORD_SIZE);
  TraceExit("Zenti_21h");
  return TRUE;
}

BOOLEAN Process21hOutputData(UINT8 Code, const UINT8 *Answer) {
  TraceEnter("Process21hOutputData");
  if (Answer == NULL) return ZentiFail("Process21hOutputData", kZentiInputNull);
  PartTable = {};
  PartTable.PartCount = 1;
  // Every code starts as one part of its own size. Codes 06h to FEh give one part of size 0, which
  // fails any non-empty image in CheckEcPartSize.
  PartTable.PartSize[0] = PartTable.WholeSize = GetEcSizeFromCode(Code, 0);
  if (Code != EC_SIZE_CODE_OTHER) {
    TraceExit("Process21hOutputData", u"Single EC part");
    return TRUE;
  }

  if (!AreBuffersEqual(Answer, kListTag, sizeof(kListTag))) return ZentiFail("Process21hOutputData", u"Signature incorrect");
  // Unaligned reads are used because the count and sizes sit at byte offsets in a byte record.
  const UINT32 Count = ReadUnaligned32(Answer + kListCountOffset);
  // The table, and the answer record, hold ten sizes.
  if (Count > MAX_EC_PARTS) {
    // On each failure the table is cleared, so no half-filled table is left behind.
    PartTable = {};
    return ZentiFail("Process21hOutputData", u"Too many EC parts");
  }
  PartTable.PartCount = Count;
  UINT64 Whole = 0;
  LogMessage(LogLevelDetail, u" EC part information (21h)\r\nindex|    size\r\n-----+-----------\r\n");
  for (UINT32 i = 0; i < Count; ++i) {
    PartTable.PartSize[i] = ReadUnaligned32(Answer + kListSizesOffset + 4 * i);
    // Example: a count of 2 with sizes 20000h and 10000h gives a whole of 30000h.
    Whole += PartTable.PartSize[i];
    LogMessage(LogLevelDetail, u" %02d  | 0x%08X\r\n", i + 1, PartTable.PartSize[i]);
  }
  // Ten parts of up to 4 GiB each: a whole beyond 32 bits is no EC flash.
  if (Whole > 0xFFFFFFFFull) {
    PartTable = {};
    return ZentiFail("Process21hOutputData", u"EC part size overflow");
  }
  PartTable.WholeSize = static_cast<UINT32>(Whole);
  LogMessage(LogLevelDetail, u" Whole EC size 0x%08X\r\n", PartTable.WholeSize);
  TraceExit("Process21hOutputData");
  return TRUE;
}

BOOLEAN FuncGetEcPartInfo(UINT32 EcSize) {
  TraceEnter("FuncGetEcPartInfo");
  EcPartInfoInput Input = {};
  Input.SizeCode = GetEcSizeCode(EcSize);
  CopyBuffer(Input.Signature, kRequestTag, sizeof(kRequestTag));
  Input.ImageSize = EcSize;
  EcPartInfoAnswer Answer = {};
  if (!Zenti_21h(&Input, &Answer)) {
    PrintMessageString(IniSettings.UpdateEC.EC_DockWarning, u"Get EC part information failed.\r\n");
    return ZentiFail("FuncGetEcPartInfo", kZentiFailed);
  }
  if (!Process21hOutputData(Answer.ReturnedCode, Answer.Record))
    return ZentiFail("FuncGetEcPartInfo", u"Output structure incorrect");
  TraceExit("FuncGetEcPartInfo");
  return TRUE;
}

const EcPartTable *GetEcPartTable() { return &PartTable; }

BOOLEAN CheckEcPartSize(UINT32 EcSize) {
  TraceEnter("CheckEcPartSize");
  LogMessage(LogLevelDetail, u" EC image size (%dK) / EC part size (%dK)\r\n", EcSize / 1024,
             PartTable.WholeSize / 1024);
  if (EcSize > PartTable.WholeSize) return ZentiFail("CheckEcPartSize", u"EC image size is too large");
  TraceExit("CheckEcPartSize");
  return TRUE;
}

BOOLEAN SMI_CheckEcPartSize(UINT32 EcSize) {
  TraceEnter("SMI_CheckEcPartSize");
  if (PartInfoAsked == 0) {
    PartInfoAsked = 1;
    // A failed first question is kept too: later calls in the same load fail without asking again,
    // whatever size they bring.
    PartInfoResult = FuncGetEcPartInfo(EcSize);
  }
  if (!PartInfoResult) return ZentiFail("SMI_CheckEcPartSize", u"Get EC part information failed");
  const BOOLEAN Fits = CheckEcPartSize(EcSize);
  TraceExit("SMI_CheckEcPartSize", Fits ? NULL : u"EC image size is too large");
  return Fits;
}

VOID ResetEcPartSizeAtLoad() {
  ZeroVariable(PartTable);
  ZeroVariable(PartInfoAsked);
  ZeroVariable(PartInfoResult);
}
