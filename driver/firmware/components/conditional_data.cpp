/*
 * Runs the conditional-data check through SMI function 45h. SMI_CheckConditionalData clears the
 * module's request and answer records and fills the request through PrepareInputStructure.
 * Zenti_45h triggers the SMI and copies the status, ESI and output record back, and
 * VerifyOutputStructure checks the output before its result flags are read. A firmware that
 * reports 45h not supported, or flags the data type unknown, counts as a pass. The last EC version
 * string and any returned ESI value stay in module state for the getters until
 * ResetConditionalDataAtLoad zeroes them.
 */
#include "firmware/components/conditional_data.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

constexpr UINT8 kConditionalDataFunction = 0x45;
constexpr UINT8 kLargestFormat = 3;
// Bytes before Data in the input record: 8 of signature, 4 of size, 1 of type, 1 of format and 2
// of length.
constexpr UINT32 kInputHeaderSize = 16;
// Bytes before Data in the output record: 8 of signature, 4 of size and 1 of result flags.
constexpr UINT32 kOutputHeaderSize = 13;
constexpr UINT8 kTypeNotSupported = 0xFF;
constexpr UINT8 kPassBit = 0x01;
constexpr UINT8 kValueReturnedBit = 0x80;
constexpr CHAR8 kInputTag[8] = {'$', 'C', 'H', 'K', 'C', 'N', 'D', 'I'};
constexpr CHAR8 kOutputTag[8] = {'$', 'C', 'H', 'K', 'C', 'N', 'D', 'O'};

// The records are large for a UEFI stack: they live with the module.
ConditionalDataInput Request = {};
ConditionalDataAnswer Answer = {};

// Replaced by each type-6 answer, and the previous string is freed then.
CHAR8 *EcVersionString = NULL;
// Updated only by answers whose flags are not the type-unknown value, so such answers leave the
// earlier ESI value in place.
UINT8 ExtraValueReturned = 0;
UINT32 ExtraValue = 0;

BOOLEAN ConditionalDataEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("SMI_CheckConditionalData", Reason);
  return Result;
}

// The answer's size, bounded by what was read back.
UINT32 AnswerSize(const ConditionalDataOutput &Output) {
  // Only CONDITIONAL_ANSWER_SIZE bytes were copied back, so a larger size field from the firmware
  // must not widen the dump.
  return Output.StructureSize < CONDITIONAL_ANSWER_SIZE ? Output.StructureSize : CONDITIONAL_ANSWER_SIZE;
}

}  // namespace

BOOLEAN PrepareInputStructure(UINT8 Type, UINT8 Format, UINT16 Length, const VOID *Data,
                              ConditionalDataInput *Input) {
  if (Data == NULL || Input == NULL) return ZentiFail("PrepareInputStructure", kZentiInputNull);
  if (Format > kLargestFormat) return ZentiFail("PrepareInputStructure", u"unsupport data format");
  // The record holds 4096 bytes of data: a longer text is cut there.
  if (Length > CONDITIONAL_DATA_MAX) Length = CONDITIONAL_DATA_MAX;
  CopyBuffer(Input->Signature, kInputTag, sizeof(kInputTag));
  // Length is at most 4096 here, so the sum fits; 100 data bytes give a StructureSize of 116.
  Input->StructureSize = Length + kInputHeaderSize;
  Input->DataType = Type;
  Input->DataFormat = Format;
  Input->DataLength = Length;
  // Data must hold at least Length bytes after the cut.
  CopyBuffer(Input->Data, Data, Length);
  return TRUE;
}

// An answer is accepted only with the $CHKCNDO tag and a size from 13 (header and flag byte, no
// data) up to CONDITIONAL_ANSWER_SIZE. That lower bound is what lets the EC string size subtract
// the 13-byte header without wrapping.
BOOLEAN VerifyOutputStructure(const ConditionalDataOutput *Output) {
  if (Output == NULL) return ZentiFail("VerifyOutputStructure", kZentiInputNull);
  if (!AreBuffersEqual(Output->Signature, kOutputTag, sizeof(kOutputTag)))
    return ZentiFail("VerifyOutputStructure", u"Signature not match");
  // An answer larger than the room read back would be read past it.
  if (Output->StructureSize <= 12 || Output->StructureSize > CONDITIONAL_ANSWER_SIZE)
    return ZentiFail("VerifyOutputStructure", u"Structure size error");
  return TRUE;
}

BOOLEAN IsConditionalDataNotSupported(UINT8 ResultFlags) { return ResultFlags == kTypeNotSupported; }

BOOLEAN Zenti_45h(const ConditionalDataInput *Input, ConditionalDataAnswer *Out) {
  TraceEnter("Zenti_45h");
  if (Input == NULL || Out == NULL) return ZentiFail("Zenti_45h", kZentiInputNull);
  LogMessage(LogLevelDetail, u"====== Input Buffer ======\r\n");
  // The dump never runs past the request record, even if its size field claims more.
  DumpHexData(Input, Input->StructureSize < sizeof(*Input) ? Input->StructureSize : sizeof(*Input));
  ZentiRegisterBlock Block = {};
  ZentiBufferDescriptor Descriptor = {};
  // The request is handed over as buffer 1, with its address passed in ECX. The answer is read
  // back from that buffer's physical address.
  SetSmiBufferDesc(&Descriptor.Half[0], const_cast<ConditionalDataInput *>(Input), sizeof(*Input), ZENTI_REGISTER_ECX);
  if (!TriggerSmi(TRUE, kConditionalDataFunction, ZENTI_BUFFER1_ADDRESS, 0, 0, &Descriptor, &Block))
    return ZentiFail("Zenti_45h", kZentiCallDriverFailed);
  // Status and ESI are stored before the status test, so even on a FALSE return the caller can
  // tell not-supported from other failures.
  Out->Status = ZentiStatusOf(Block);
  Out->Esi = Block.Esi;
  CopyFromPhysicalMemory(Descriptor.Half[0].PhysicalAddress, CONDITIONAL_ANSWER_SIZE, &Out->Output);
  LogMessage(LogLevelDetail, u"====== Output Buffer ======\r\n");
  DumpHexData(&Out->Output, AnswerSize(Out->Output));
  if (Out->Status != ZENTI_SUCCESS) return ZentiFail("Zenti_45h", kZentiNotSuccess);
  TraceExit("Zenti_45h");
  return TRUE;
}

BOOLEAN SMI_CheckConditionalData(UINT8 Type, UINT8 Format, UINT16 Length, const VOID *Data, UINT8 *Pass) {
  TraceEnter("SMI_CheckConditionalData");
  // Both records are cleared first, so a status or output left from an earlier call cannot be
  // mistaken for this answer.
  ZeroBuffer(&Request, sizeof(Request));
  ZeroBuffer(&Answer, sizeof(Answer));
  // The request is still sent, cut to 4096 bytes by PrepareInputStructure.
  if (Length > CONDITIONAL_DATA_MAX)
    LogMessage(LogLevelDetail,
               u"ALLERT: The data size is larger than the structure define in driver-AP interface.\r\n");
  if (!PrepareInputStructure(Type, Format, Length, Data, &Request))
    return ConditionalDataEnd(FALSE, u"Prepare input structure failed");

  if (!Zenti_45h(&Request, &Answer)) {
    // Only a not-supported status counts as a pass. Any other failure, including a failed SMI
    // trigger, returns FALSE.
    if (Answer.Status != ZENTI_NOT_SUPPORTED) return ConditionalDataEnd(FALSE, kZentiFailed);
    if (Pass != NULL) {
      LogMessage(LogLevelDetail, u" BIOS not support ZENTI, ignore it.\r\n");
      *Pass = 1;
    }
    return ConditionalDataEnd(TRUE, u"BIOS return not support");
  }
  if (!VerifyOutputStructure(&Answer.Output)) return ConditionalDataEnd(FALSE, u"Output structure incorrect");

  // A data type the firmware does not know is treated as passed.
  UINT8 Passed = 1;
  const UINT8 Flags = Answer.Output.ResultFlags;
  if (IsConditionalDataNotSupported(Flags)) {
    LogMessage(LogLevelDetail, u" BIOS report not support this data type, ignore it.\r\n");
  } else {
    Passed = (Flags & kPassBit) != 0;
    ExtraValueReturned = (Flags & kValueReturnedBit) != 0;
    ExtraValue = ExtraValueReturned ? Answer.Esi : 0;
  }
  if (Pass != NULL) *Pass = Passed;

  if (Type == CONDITIONAL_TYPE_EC_VERSION) {
    // VerifyOutputStructure keeps the size between 13 and 4109, so the text is 0 to 4096 bytes; a
    // size of 29 gives 16 bytes.
    const UINT32 Size = Answer.Output.StructureSize - kOutputHeaderSize;
    LogMessage(LogLevelDetail, u" EC version string size: %d\r\n", Size);
    // One extra zeroed byte terminates the text.
    CHAR8 *Text = static_cast<CHAR8 *>(AllocateZeroMemory(Size + 1));
    if (Text == NULL) return ConditionalDataEnd(FALSE, u"Allocate memory failed");
    CopyBuffer(Text, Answer.Output.Data, Size);
    // The old string is dropped only once the new one is allocated, so a failed allocation keeps
    // the previous string.
    FreeMemory(&EcVersionString);
    EcVersionString = Text;
  }
  return ConditionalDataEnd(TRUE, NULL);
}

BOOLEAN SMI_CheckEcVersion(const VOID *Data, UINT16 Length, UINT8 *Pass) {
  TraceEnter("SMI_CheckEcVersion");
  // SMI_CheckConditionalData writes it on every TRUE return, so *Pass only ever receives the
  // firmware's verdict.
  UINT8 Passed = 0;
  if (!SMI_CheckConditionalData(CONDITIONAL_TYPE_EC_VERSION, 0, Length, Data, &Passed))
    return ZentiFail("SMI_CheckEcVersion", u"Check EC version failed");
  if (Pass != NULL) *Pass = Passed;
  TraceExit("SMI_CheckEcVersion");
  return TRUE;
}

const CHAR8 *GetEcVersionString() { return EcVersionString; }

// This is 0 until an answer sets bit 7, and it is the ESI of the last answer that was not
// type-unknown.
UINT32 GetConditionalDataExtraValue() { return ExtraValueReturned ? ExtraValue : 0; }

VOID ResetConditionalDataAtLoad() {
  ZeroVariable(Request);
  ZeroVariable(Answer);
  ZeroVariable(EcVersionString);
  ZeroVariable(ExtraValueReturned);
  ZeroVariable(ExtraValue);
}
