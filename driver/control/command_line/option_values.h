// Values that options carry, kept for the Parts that ask for them.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 OPTION_FILE_NAME_CHARS = 128;  // terminator included
inline constexpr UINT32 OPTION_PASSWORD_CHARS = 256;   // terminator included

// 1 when the first argument was taken as the image file name.
UINT8 IsImageFileGiven();
VOID SetImageFileGiven(UINT8 Given);

// TRUE when no image file was named and "-nativeme:" was given.
BOOLEAN IsNativeMeOnlyCommandLine();

CHAR16 *GetExternalEcFileName();
CHAR16 *GetNativeMeFileName();
EFI_GUID *GetOemIdGuid();
CHAR16 *GetPasswordArgument();
// ASCII copy of the "-p=" password, made on request.
CHAR8 *GetAsciiPasswordFromCommand();
CHAR8 *GetPwdCommandPassword();

// Stores Value in the option's field; FALSE (and the field untouched) when
// the value does not fit.
BOOLEAN StoreExternalEcFileName(const CHAR16 *Value);
BOOLEAN StoreNativeMeFileName(const CHAR16 *Value);
BOOLEAN StorePasswordArgument(const CHAR16 *Value);
BOOLEAN StorePwdCommandPassword(const CHAR16 *Value);
VOID StoreOemIdGuid(const EFI_GUID *Guid);

// Zeroes every copy of a typed password (once the password check is done).
VOID ClearCommandPasswords();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetOptionValuesAtLoad();
