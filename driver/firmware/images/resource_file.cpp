// Resource files packed into the front-end file ("$EXT_RESRC" records).
#include "base/log.h"
#include "base/memory_helpers.h"
#include "base/string_helpers.h"
#include "control/files/files.h"
#include "firmware/images/pack_records.h"
#include "firmware/images/packages.h"
#include "uefi/strings.h"

namespace {

constexpr UINT32 kOutputNameChars = 64;  // the wanted name is cut after its 63rd character

// Writes the record's data into the named file, never over a file the user
// already has.
BOOLEAN SaveResource(const UINT8 *Record, UINT32 DataSize, const CHAR8 *Wanted) {
  CHAR8 Cut[kOutputNameChars] = {};
  // A wanted name longer than 63 characters is cut: a 70-character name is written under its first
  // 63.
  AsciiStrnCpyS(Cut, kOutputNameChars, Wanted, kOutputNameChars - 1);
  CHAR16 FileName[kOutputNameChars] = {};
  AsciiStrToUnicodeStrS(Cut, FileName, kOutputNameChars);
  // IsFileExist is asked first, so a file that already exists is left as it is and reported as a
  // failed save.
  if (!IsFileExist(FileName) && WriteBufferToFile(FileName, Record + sizeof(ExtResourceHeader), DataSize)) {
    LogMessage(LogLevelDetail, u"resource file saved. (%s)\r\n", FileName);
    return TRUE;
  }
  LogMessage(LogLevelDetail, u"save resource to file fail. (%s)\r\n", FileName);
  return FALSE;
}

}  // namespace

BOOLEAN GetResourceFile(const CHAR8 *Name) {
  TraceEnter("GetResourceFile");
  VOID *Data = NULL;
  UINT32 Size = 0;
  // Name is passed with its NUL counted in the size, so ReadPackFileName sees it terminated. Names
  // of 256 characters or more are refused.
  CHAR8 Wanted[PACK_FILE_NAME_BYTES] = {};
  // Only a plain file name is looked for and written.
  if (Name == NULL || !ReadPackFileName(Name, GetAsciiStringLength(Name) + 1, 0, sizeof(Wanted), Wanted,
                                        sizeof(Wanted)) ||
      GetApplicationName() == NULL || !ReadFileToBuffer(GetApplicationName(), &Data, &Size)) {
    // A name that is not a plain file name ends here with the same trace as an unreadable
    // application file.
    TraceExit("GetResourceFile", u"Read application failed");
    return FALSE;
  }
  const auto *File = static_cast<const UINT8 *>(Data);
  BOOLEAN Result = FALSE;
  UINT32 Rejected = 0;
  UINT32 At = 0;
  // The search starts at byte 1, so a record at the file's first byte is not seen. Each pass
  // resumes one byte past the last hit, so the same record is not found twice.
  for (UINT32 From = 1; FindResourceRecord(File, Size, From, &At); From = At + 1) {
    ExtResourceHeader Header;
    CopyBuffer(&Header, File + At, sizeof(Header));
    // A record with another check code is skipped, and the search goes on.
    if (Header.CheckCode != RESOURCE_CHECK_CODE) {
      LogMessage(LogLevelDetail, u"Verify code fail. (0x%X)\r\n", Header.CheckCode);
      continue;
    }
    CHAR8 RecordName[RESOURCE_NAME_BYTES] = {};
    const BOOLEAN Plain =
        ReadPackFileName(File, Size, At + 16, RESOURCE_NAME_BYTES, RecordName, sizeof(RecordName));
    if (!Plain || !CompareAsciiStringN(COMPARE_IGNORE_CASE, RecordName, Wanted, -1)) {
      LogMessage(LogLevelDetail, u"not matched. (%d)(%a/%a)\r\n", ++Rejected, RecordName, Wanted);
      continue;
    }
    // The data starts right after the 64-byte header. A matching record whose data runs past the
    // file ends the search as not found.
    if (!IsPackDataInFile(Size, At, sizeof(ExtResourceHeader), Header.DataSize)) {
      LogMessage(LogLevelDetail, u"resource data out of file. (%a)\r\n", Wanted);
      break;
    }
    Result = SaveResource(File + At, Header.DataSize, Wanted);
    FreeMemory(&Data);
    TraceExit("GetResourceFile", Result ? NULL : u"Save failed");
    return Result;
  }
  LogMessage(LogLevelDetail, u"resource not found. (%a)\r\n", Wanted);
  FreeMemory(&Data);
  TraceExit("GetResourceFile", u"resource not found");
  return Result;
}
