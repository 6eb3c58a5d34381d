// Print and VPrint: format into a bounded buffer and write it to ConOut.
#include "uefi/globals.h"
#include "uefi/print.h"
#include "uefi/protocols/simple_text_out.h"

namespace {
// Characters one console print can carry; longer results are cut.
constexpr UINTN kPrintBufferChars = 320;
}  // namespace

UINTN VPrint(const CHAR16 *Format, va_list Args) {
  CHAR16 buffer[kPrintBufferChars + 1];
  UINTN length = UnicodeVSPrint(buffer, sizeof(buffer), Format, Args);
  if (length > 0 && gST != nullptr && gST->ConOut != nullptr && gST->ConOut->OutputString != nullptr)
    gST->ConOut->OutputString(gST->ConOut, buffer);
  return length;
}

UINTN Print(const CHAR16 *Format, ...) {
  va_list args;
  va_start(args, Format);
  UINTN length = VPrint(Format, args);
  va_end(args);
  return length;
}
