// The front-end application's file name, taken from the front end's argv[0].
#include "base/log.h"
#include "firmware/images/packages.h"
#include "uefi/memory.h"
#include "uefi/strings.h"
#include "base/memory_helpers.h"

static CHAR16 ApplicationFileName[APPLICATION_FILE_NAME_CHARS] = {};

static constexpr CHAR16 kEfiExtension[] = u".efi";
static constexpr UINT32 kEfiExtensionChars = sizeof(kEfiExtension) / sizeof(CHAR16) - 1;

VOID SetApplication(const CHAR16 *Argument0) {
  if (Argument0 == NULL || Argument0[0] == 0) return;
  const CHAR16 *Name = Argument0;
  for (const CHAR16 *C = Argument0; *C != 0; ++C) {
    if (*C == u':') {
      Name = C + 1;
      break;
    }
  }
  for (const CHAR16 *C = Name; *C != 0; ++C)
    if (*C == u'\\') Name = C + 1;
  ZeroMem(ApplicationFileName, sizeof(ApplicationFileName));
  // A name too long for the field is cut so that ".efi" still fits.
  StrnCpyS(ApplicationFileName, APPLICATION_FILE_NAME_CHARS, Name,
           APPLICATION_FILE_NAME_CHARS - 1 - kEfiExtensionChars);
  if (StrStr(ApplicationFileName, kEfiExtension) == NULL)
    StrCatS(ApplicationFileName, APPLICATION_FILE_NAME_CHARS, kEfiExtension);
  LogMessage(LogLevelKey, u" SetApplication (%s)\r\n", ApplicationFileName);
}

CHAR16 *GetApplicationName() { return ApplicationFileName[0] != 0 ? ApplicationFileName : NULL; }

VOID ResetFrontEndFileAtLoad() {
  ZeroVariable(ApplicationFileName);
}
