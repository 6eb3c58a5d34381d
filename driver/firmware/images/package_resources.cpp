// Resource files appended to the front-end application's file: each record
// {"$EXT_RESRC"; u16 check code 55AAh; u32 data size; char name[48]; data}.
#include "control/files/files.h"
#include "base/memory_helpers.h"
#include "base/log.h"
#include "firmware/images/packages.h"
#include "uefi/strings.h"

namespace {

constexpr UINT32 kSignatureLength = 10;
constexpr UINT32 kHeaderSize = 64;
constexpr UINT32 kNameOffset = 16;
constexpr UINT32 kNameField = 48;
constexpr UINT16 kCheckCode = 0x55AA;
constexpr UINT32 kFileNameChars = 64;  // 63 and the NUL

// The record's name when it is terminated inside its field; NULL otherwise.
const CHAR8 *RecordName(const UINT8 *Record) {
  const CHAR8 *Name = reinterpret_cast<const CHAR8 *>(Record + kNameOffset);
  return AsciiStrnLenS(Name, kNameField) < kNameField ? Name : NULL;
}

}  // namespace

BOOLEAN GetResourceFile(const CHAR8 *Name) {
  static const CHAR8 Trace[] = "GetResourceFile";
  TraceEnter(Trace);
  const CHAR16 *Application = GetApplicationName();
  UINT8 *File = NULL;
  UINT32 Size = 0;
  if (Name == NULL || Application == NULL || !ReadFileToBuffer(Application, reinterpret_cast<VOID **>(&File), &Size)) {
    TraceExit(Trace, u"Read file failed");
    return FALSE;
  }
  // Built here so that the driver's own file holds the tag nowhere whole.
  CHAR8 Signature[kSignatureLength + 1] = {'#', 'E', 'X', 'T', '_', 'R', 'E', 'S', 'R', 'C', 0};
  UINT32 Rejected = 0;
  BOOLEAN Saved = FALSE;
  for (UINT64 From = 1; From < Size;) {
    Signature[0] = '$';
    UINT32 Hit = 0;
    if (!FindSignature(File + From, static_cast<UINT32>(Size - From), Signature, kSignatureLength, &Hit, NULL)) break;
    const UINT64 At = From + Hit;
    From = At + 1;
    // A record's header and data must lie inside the file.
    if (At + kHeaderSize > Size) continue;
    const UINT8 *Record = File + At;
    const UINT16 Code = static_cast<UINT16>(Record[10] | Record[11] << 8);
    const UINT32 DataSize = ReadUnaligned32(Record + 12);
    if (Code != kCheckCode) {
      LogMessage(LogLevelDetail, u"Verify code fail. (0x%X)\r\n", Code);
      continue;
    }
    const CHAR8 *RecordFile = RecordName(Record);
    if (RecordFile == NULL || AsciiStriCmp(RecordFile, Name) != 0 || At + kHeaderSize + DataSize > Size) {
      LogMessage(LogLevelDetail, u"not matched. (%d)(%a/%a)\r\n", ++Rejected, RecordFile != NULL ? RecordFile : "",
                 Name);
      continue;
    }
    CHAR16 FileName[kFileNameChars] = {};
    for (UINT32 i = 0; i + 1 < kFileNameChars && Name[i] != 0; ++i) FileName[i] = static_cast<UINT8>(Name[i]);
    Saved = WriteBufferToFile(FileName, Record + kHeaderSize, DataSize);
    LogMessage(LogLevelDetail, Saved ? u"resource file saved. (%s)\r\n" : u"save resource to file fail. (%s)\r\n",
               FileName);
    FreeMemory(&File);
    TraceExit(Trace, Saved ? NULL : u"Save file failed");
    return Saved;
  }
  LogMessage(LogLevelDetail, u"resource not found. (%a)\r\n", Name);
  FreeMemory(&File);
  TraceExit(Trace, u"Resource not found");
  return FALSE;
}
