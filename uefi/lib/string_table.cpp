// Component Name text lookup by ISO 639-2 (3-character) language code.
#include "uefi/string_table.h"

namespace {

constexpr UINTN kCodeLength = 3;

// TRUE when the first three characters of both texts are equal; stops at the
// first difference, so a shorter text is never read past its terminator.
bool SameLanguage(const CHAR8 *a, const CHAR8 *b) {
  for (UINTN i = 0; i < kCodeLength; ++i)
    if (a[i] != b[i] || a[i] == 0) return false;
  return true;
}

// TRUE when the list of concatenated 3-character codes holds the language.
bool IsSupported(const CHAR8 *language, const CHAR8 *supported) {
  if (supported == nullptr) return false;
  for (;;) {
    for (UINTN i = 0; i < kCodeLength; ++i)
      if (supported[i] == 0) return false;  // a cut last code ends the list
    if (SameLanguage(language, supported)) return true;
    supported += kCodeLength;
  }
}

}  // namespace

EFI_STATUS LookupUnicodeString(const CHAR8 *Language, const CHAR8 *SupportedLanguages,
                               const EFI_UNICODE_STRING_TABLE *UnicodeStringTable, CHAR16 **UnicodeString) {
  if (Language == nullptr || UnicodeStringTable == nullptr || UnicodeString == nullptr)
    return EFI_INVALID_PARAMETER;
  if (!IsSupported(Language, SupportedLanguages)) return EFI_UNSUPPORTED;
  for (const EFI_UNICODE_STRING_TABLE *row = UnicodeStringTable; row->Language != nullptr; ++row) {
    if (SameLanguage(Language, row->Language)) {
      *UnicodeString = row->UnicodeString;
      return EFI_SUCCESS;
    }
  }
  return EFI_UNSUPPORTED;
}
