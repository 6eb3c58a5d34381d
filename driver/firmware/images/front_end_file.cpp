// The front-end application's file: its name, and the packs it may carry.
#include "base/log.h"
#include "firmware/images/packages.h"
#include "uefi/memory.h"
#include "uefi/strings.h"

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

// The packs are not read yet: the run is never in package mode and has no
// INI pack.
BOOLEAN SetPackageStatus() {
  TraceEnter("SetPackageStatus");
  TraceExit("SetPackageStatus", u"Packs not read");
  return FALSE;
}

VOID GetIniPack(CHAR8 **Text, UINT32 *Size) {
  if (Text != NULL) *Text = NULL;
  if (Size != NULL) *Size = 0;
}

BOOLEAN GetInputImageFromPackage(UINT8 **Image, UINT32 *Size) {
  if (Image != NULL) *Image = NULL;
  if (Size != NULL) *Size = 0;
  TraceEnter("GetInputImageFromPackage");
  TraceExit("GetInputImageFromPackage", u"ROM pack header NOT found");
  return FALSE;
}
