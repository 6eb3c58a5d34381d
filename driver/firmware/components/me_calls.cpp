// 32h: the ME setting in buffer 1 (ECX), the image in buffer 2 (ESI) or, in
// reserved memory, chunk by chunk in the capsule buffer (EDI the length).
#include "base/memory_helpers.h"
#include "base/console.h"
#include "base/log.h"
#include "firmware/components/me_update.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/zenti_status.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Function code of every call in this file.
constexpr UINT8 k32h = 0x32;
// Most bytes of each data chunk shown in the log.
constexpr UINT32 kMeDumpBytes = 64;

// The logged length: the whole chunk when it is shorter than 64 bytes.
UINT32 Partial(UINT32 Size) { return Size < kMeDumpBytes ? Size : kMeDumpBytes; }

VOID LogSetting(const MeSettingStructure &Structure) {
  LogMessage(LogLevelDetail, u"===== Setting Structure =====\r\n");
  DumpHexData(&Structure, sizeof(Structure));
}

// One try set: the setting to ECX, Data (when Size is not 0) to ESI. The
// answer comes back whatever the status; FALSE when no SMI was raised.
BOOLEAN Call32h(const MeSettingStructure &Structure, const VOID *Data, UINT32 Size, UINT32 Edi, MeResult *Result) {
  // Half[0] carries the setting to ECX; Half[1] is filled only when there is data, so a call
  // without data sends just the setting.
  ZentiBufferDescriptor Descriptor = {};
  ZentiRegisterBlock Block = {};
  SetSmiBufferDesc(&Descriptor.Half[0], const_cast<MeSettingStructure *>(&Structure), sizeof(Structure),
                   ZENTI_REGISTER_ECX);
  if (Size != 0) SetSmiBufferDesc(&Descriptor.Half[1], const_cast<VOID *>(Data), Size, ZENTI_REGISTER_ESI);
  // Edi is 0 for a single call and the chunk length for each chunk of Zenti_32hMulti.
  if (!TriggerSmi(TRUE, k32h, 0, ZENTI_BUFFER2_ADDRESS, Edi, &Descriptor, &Block)) return FALSE;
  Result->Status = ZentiStatusOf(Block);
  // The result is read from the address the setting was copied to, because the firmware answers in
  // buffer 1.
  CopyFromPhysicalMemory(Descriptor.Half[0].PhysicalAddress, sizeof(Result->Result), &Result->Result);
  return TRUE;
}

// Shows the firmware's message for a non-zero status before failing.
BOOLEAN CheckStatus(const CHAR8 *Name, const MeResult &Result) {
  if (Result.Status != ZENTI_SUCCESS) {
    ShowZentiErrorMessage(k32h, Result.Status);
    return ZentiFail(Name, kZentiNotSuccess);
  }
  return TRUE;
}

VOID LogResult(const MeResult &Result) {
  LogMessage(LogLevelDetail, u"===== Result Structure =====\r\n");
  DumpHexData(&Result.Result, sizeof(Result.Result));
}

// A data size without data is bad input; data with a size of 0 is not.
BOOLEAN IsBadInput(const MeSetting *Setting, const MeResult *Result) {
  return Setting == NULL || Result == NULL || (Setting->Structure.DataSize != 0 && Setting->Data == NULL);
}

}  // namespace

BOOLEAN Zenti_32h(const MeSetting *Setting, MeResult *Result) {
  static const CHAR8 Name[] = "Zenti_32h";
  TraceEnter(Name);
  if (IsBadInput(Setting, Result)) return ZentiFail(Name, kZentiInputNull);
  const UINT32 Size = Setting->Structure.DataSize;
  LogSetting(Setting->Structure);
  if (Size != 0) {
    LogMessage(LogLevelDetail, u"===== Data (Partial) =====\r\n");
    DumpHexData(Setting->Data, Partial(Size));
  }
  // Gives a different reason when no SMI was raised than when the firmware returned a bad status.
  if (!Call32h(Setting->Structure, Setting->Data, Size, 0, Result)) return ZentiFail(Name, kZentiCallDriverFailed);
  if (!CheckStatus(Name, *Result)) return FALSE;
  LogResult(*Result);
  TraceExit(Name);
  return TRUE;
}

BOOLEAN Zenti_32hMulti(const MeSetting *Setting, MeResult *Result) {
  static const CHAR8 Name[] = "Zenti_32hMulti";
  TraceEnter(Name);
  if (IsBadInput(Setting, Result)) return ZentiFail(Name, kZentiInputNull);
  const UINT32 Size = Setting->Structure.DataSize;
  // With no image there is nothing to split, so the single call is used.
  if (Size == 0) {
    const BOOLEAN Done = Zenti_32h(Setting, Result);
    TraceExit(Name);
    return Done;
  }
  UINT32 Room = 0;
  // Room receives how many bytes each chunk may take beside the setting; the buffers are restored
  // on this failure too.
  if (!ArrangeImageBuffer(sizeof(MeSettingStructure), 0, &Room)) {
    RestoreSmiBuffers();
    return ZentiFail(Name, u"Arrange image buffer from command buffer failed");
  }
  // Example: a 0x300000-byte image with 0x100000 bytes of room goes as three chunks of 0x100000; a
  // 0x80000 image goes in one.
  const UINT32 ChunkSize = Room < Size ? Room : Size;
  // With zero room the loop offset would never advance, so this case is refused first.
  if (ChunkSize == 0) {
    RestoreSmiBuffers();
    return ZentiFail(Name, u"No room for image data");
  }
  // Buffer 2 and the capsule buffer trade places so the chunks travel in the capsule buffer; the
  // second swap after the loop undoes this.
  SwapBuffer2WithCapsuleBuffer();
  LogSetting(Setting->Structure);

  const UINT8 *Image = static_cast<const UINT8 *>(Setting->Data);
  const CHAR16 *Reason = NULL;
  UINT32 Chunk = 0;
  // Offset is 64-bit, so adding ChunkSize cannot wrap around before passing Size.
  for (UINT64 Offset = 0; Offset < Size; Offset += ChunkSize, ++Chunk) {
    // The last chunk takes what is left; for example, 0x250000 bytes in chunks of 0x100000 ends
    // with a chunk of 0x50000.
    const UINT32 Length = Size - Offset < ChunkSize ? static_cast<UINT32>(Size - Offset) : ChunkSize;
    LogMessage(LogLevelDetail, u"===== Data [%d] (Partial) =====\r\n", Chunk);
    DumpHexData(Image + Offset, Partial(Length));
    // Every chunk sends the same setting, each with its own data pointer and EDI set to its
    // length.
    if (!Call32h(Setting->Structure, Image + Offset, Length, Length, Result)) {
      Reason = kZentiCallDriverFailed;
      break;
    }
    LogResult(*Result);
    // Stops at the first chunk the firmware rejects; later chunks are not sent.
    if (Result->Status != ZENTI_SUCCESS) {
      ShowZentiErrorMessage(k32h, Result->Status);
      Reason = kZentiNotSuccess;
      break;
    }
  }
  // The reserved memory is divided as before on every way out.
  SwapBuffer2WithCapsuleBuffer();
  RestoreSmiBuffers();
  if (Reason != NULL) return ZentiFail(Name, Reason);
  TraceExit(Name);
  return TRUE;
}

BOOLEAN FuncUpdateNativeMe(const NativeMeRequest *Request, NativeMeResult *Result) {
  static const CHAR8 Name[] = "FuncUpdateNativeMe";
  TraceEnter(Name);
  if (Request == NULL || Result == NULL) return ZentiFail(Name, kZentiInputNull);
  // The same rule as IsBadInput, checked here so it gets its own message.
  if (Request->DataSize != 0 && Request->Data == NULL) return ZentiFail(Name, u"ME buffer must not be NULL");

  MeSetting Setting = {};
  MeSettingStructure &Structure = Setting.Structure;
  // The setting is built from zero: signature, its own size, function and data size. The optional
  // GUIDs are copied only when given and stay zero otherwise.
  CopyBuffer(Structure.Signature, "$MEI", sizeof(Structure.Signature));
  Structure.StructureSize = sizeof(MeSettingStructure);
  Structure.Function = Request->Function;
  Structure.DataSize = Request->DataSize;
  if (Request->OemId != NULL) CopyBuffer(Structure.OemId, Request->OemId, sizeof(Structure.OemId));
  if (Request->SecondGuid != NULL) CopyBuffer(Structure.SecondGuid, Request->SecondGuid, sizeof(Structure.SecondGuid));
  Structure.RetimerWord = Request->RetimerWord;
  Structure.RetimerByte = Request->RetimerByte;
  Setting.Data = Request->Data;

  MeResult Answer = {};
  // With BIOS reserved memory in use, the image goes in chunks through the capsule buffer;
  // otherwise it goes in one call.
  const BOOLEAN Called = IsUsingBiosReservedMemory() ? Zenti_32hMulti(&Setting, &Answer) : Zenti_32h(&Setting, &Answer);
  if (!Called) return ZentiFail(Name, kZentiFailed);
  // Without the $MEO signature the record is not taken as an answer, and Result is left unchanged.
  if (!AreBuffersEqual(Answer.Result.Signature, "$MEO", sizeof(Answer.Result.Signature)))
    return ZentiFail(Name, u"Output structure signature incorrect");
  *Result = {Answer.Status, Answer.Result.BiosStatus, Answer.Result.Percentage};
  // Result is filled before this check, so the caller sees the BIOS status code even when it is
  // not 0.
  if (Answer.Result.BiosStatus != 0) {
    PrintScreenMessage(u"\r\nError: Update Intel native ME failed!\r\nBIOS return status code 0x%04x (%d).\r\n",
                       Answer.Result.BiosStatus, Answer.Result.BiosStatus);
    return ZentiFail(Name, u"BIOS return status code not success");
  }
  TraceExit(Name);
  return TRUE;
}

namespace {

// The thin wrappers: one request each, "failed" when it fails.
BOOLEAN WriteMe(const CHAR8 *Name, const NativeMeRequest &Request, NativeMeResult *Result = NULL) {
  TraceEnter(Name);
  // Callers that do not want the result get a local to write into, because FuncUpdateNativeMe
  // requires one.
  NativeMeResult Ignored = {};
  if (!FuncUpdateNativeMe(&Request, Result != NULL ? Result : &Ignored)) return ZentiFail(Name, u"failed");
  TraceExit(Name);
  return TRUE;
}

// A plain request with no GUIDs or retimer fields; callers set those afterwards.
NativeMeRequest MeRequest(UINT8 Function, const VOID *Data, UINT32 Size) {
  NativeMeRequest Request = {};
  Request.Function = Function;
  Request.DataSize = Size;
  Request.Data = Data;
  return Request;
}

}  // namespace

BOOLEAN SMI_WriteIntelNativeMe(const VOID *Data, UINT32 Size, const EFI_GUID *OemIdGuid) {
  NativeMeRequest Request = MeRequest(ME_FUNCTION_NATIVE_ME, Data, Size);
  Request.OemId = OemIdGuid;
  return WriteMe("SMI_WriteIntelNativeMe", Request);
}

// The query sends no data, and Percentage is written only when the call succeeds.
BOOLEAN SMI_QueryUpdatePercentage(UINT8 *Percentage) {
  NativeMeResult Result = {};
  if (Percentage == NULL || !WriteMe("SMI_QueryUpdatePercentage", MeRequest(ME_FUNCTION_PERCENTAGE, NULL, 0), &Result))
    return FALSE;
  *Percentage = Result.Percentage;
  return TRUE;
}

BOOLEAN SMI_WriteMeSubRegion(UINT8 Function, const VOID *Data, UINT32 Size) {
  return WriteMe("SMI_WriteMeSubRegion", MeRequest(Function, Data, Size));
}

// The sub-region writes differ only in their function code.
BOOLEAN SMI_WriteIsh(const VOID *Data, UINT32 Size) { return SMI_WriteMeSubRegion(ME_FUNCTION_ISH, Data, Size); }
BOOLEAN SMI_WritePdt(const VOID *Data, UINT32 Size) { return SMI_WriteMeSubRegion(ME_FUNCTION_PDT, Data, Size); }
BOOLEAN SMI_WriteIom(const VOID *Data, UINT32 Size) { return SMI_WriteMeSubRegion(ME_FUNCTION_IOM, Data, Size); }
BOOLEAN SMI_WriteMgphy(const VOID *Data, UINT32 Size) { return SMI_WriteMeSubRegion(ME_FUNCTION_MGPHY, Data, Size); }
BOOLEAN SMI_WriteTbt(const VOID *Data, UINT32 Size) { return SMI_WriteMeSubRegion(ME_FUNCTION_TBT, Data, Size); }

// The retimer values reach the setting's RetimerWord and RetimerByte through FuncUpdateNativeMe.
BOOLEAN SMI_WriteRetimer(const VOID *Data, UINT32 Size, UINT16 RetimerWord, UINT8 RetimerByte) {
  NativeMeRequest Request = MeRequest(ME_FUNCTION_RETIMER, Data, Size);
  Request.RetimerWord = RetimerWord;
  Request.RetimerByte = RetimerByte;
  return WriteMe("SMI_WriteRetimer", Request);
}
