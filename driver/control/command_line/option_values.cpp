/*
 * Keeps in file-scope statics the values that options carry beside their flags: whether an image
 * file was named, the external EC and native ME file names, the OEM id GUID and three password
 * copies. The getters return pointers to the statics themselves, so a caller sees every later
 * store or clear. ResetOptionValuesAtLoad zeroes everything, while ClearCommandPasswords zeroes
 * only the password copies.
 */
#include "control/command_line/option_values.h"

#include "control/command_line/command_table.h"
#include "uefi/memory.h"
#include "uefi/strings.h"
#include "base/memory_helpers.h"

static UINT8 ImageFileGiven = 0;
static CHAR16 ExternalEcFileName[OPTION_FILE_NAME_CHARS] = {};
static CHAR16 NativeMeFileName[OPTION_FILE_NAME_CHARS] = {};
static EFI_GUID OemIdGuid = {};
static CHAR16 PasswordArgument[OPTION_PASSWORD_CHARS] = {};
static CHAR8 PwdCommandPassword[OPTION_PASSWORD_CHARS] = {};
static CHAR8 AsciiPasswordArgument[OPTION_PASSWORD_CHARS] = {};

UINT8 IsImageFileGiven() { return ImageFileGiven; }

VOID SetImageFileGiven(UINT8 Given) { ImageFileGiven = Given; }

// TRUE only when ImageFileGiven is 0 and the CMD_NATIVE_ME flag reads nonzero.
BOOLEAN IsNativeMeOnlyCommandLine() {
  return ImageFileGiven == 0 && IsCommandFlagSet(CMD_NATIVE_ME) != 0;
}

CHAR16 *GetExternalEcFileName() { return ExternalEcFileName; }

CHAR16 *GetNativeMeFileName() { return NativeMeFileName; }

EFI_GUID *GetOemIdGuid() { return &OemIdGuid; }

CHAR16 *GetPasswordArgument() { return PasswordArgument; }

// Low byte of each character, bounded by the destination.
static VOID NarrowCopy(CHAR8 *Destination, UINT32 Size, const CHAR16 *Source) {
  // Zeroing the whole destination first keeps a terminator: the loop stops at Size - 1 characters,
  // so a 256-byte field takes at most 255 and byte 255 stays 0. Characters above FFh keep only
  // their low byte.
  ZeroMem(Destination, Size);
  for (UINT32 i = 0; i + 1 < Size && Source[i] != 0; ++i)
    Destination[i] = (CHAR8)(Source[i] & 0xFF);
}

CHAR8 *GetAsciiPasswordFromCommand() {
  // Rebuilt from PasswordArgument on each call, so it follows the latest StorePasswordArgument.
  NarrowCopy(AsciiPasswordArgument, sizeof(AsciiPasswordArgument), PasswordArgument);
  return AsciiPasswordArgument;
}

CHAR8 *GetPwdCommandPassword() { return PwdCommandPassword; }

static BOOLEAN StoreText(CHAR16 *Field, UINT32 Chars, const CHAR16 *Value) {
  // A length equal to Chars leaves no room for the terminator. With the 128-character field, 127
  // characters are stored and 128 are refused. The check runs before ZeroMem, so a refused value
  // leaves the old one in place.
  if (Value == NULL || StrnLenS(Value, Chars) >= Chars) return FALSE;
  ZeroMem(Field, Chars * sizeof(CHAR16));
  StrCpyS(Field, Chars, Value);
  return TRUE;
}

BOOLEAN StoreExternalEcFileName(const CHAR16 *Value) {
  return StoreText(ExternalEcFileName, OPTION_FILE_NAME_CHARS, Value);
}

BOOLEAN StoreNativeMeFileName(const CHAR16 *Value) {
  return StoreText(NativeMeFileName, OPTION_FILE_NAME_CHARS, Value);
}

BOOLEAN StorePasswordArgument(const CHAR16 *Value) {
  return StoreText(PasswordArgument, OPTION_PASSWORD_CHARS, Value);
}

BOOLEAN StorePwdCommandPassword(const CHAR16 *Value) {
  // Uses the same bound as the wide password field, but the value is kept narrowed to one byte per
  // character.
  if (Value == NULL || StrnLenS(Value, OPTION_PASSWORD_CHARS) >= OPTION_PASSWORD_CHARS)
    return FALSE;
  NarrowCopy(PwdCommandPassword, sizeof(PwdCommandPassword), Value);
  return TRUE;
}

// The GUID is copied through the pointer, so Guid must point to one.
VOID StoreOemIdGuid(const EFI_GUID *Guid) { OemIdGuid = *Guid; }

VOID ClearCommandPasswords() {
  ZeroMem(PasswordArgument, sizeof(PasswordArgument));
  ZeroMem(PwdCommandPassword, sizeof(PwdCommandPassword));
  ZeroMem(AsciiPasswordArgument, sizeof(AsciiPasswordArgument));
}

VOID ResetOptionValuesAtLoad() {
  ZeroVariable(ImageFileGiven);
  ZeroVariable(ExternalEcFileName);
  ZeroVariable(NativeMeFileName);
  ZeroVariable(OemIdGuid);
  ZeroVariable(PasswordArgument);
  ZeroVariable(PwdCommandPassword);
  ZeroVariable(AsciiPasswordArgument);
}
