// The buffer printers of print.h, all on the one formatting engine.
#include "uefi/print.h"

#include "format_engine.h"

using uefi_lib::FormatText;

// FormatText's Out and Fmt are deduced from Buffer and Format, so each printer here selects one of
// the four explicit instantiations; this one is CHAR16 in and out.
UINTN UnicodeVSPrint(CHAR16 *Buffer, UINTN BufferSize, const CHAR16 *Format, va_list Args) {
  return FormatText(Buffer, BufferSize, Format, Args);
}

UINTN AsciiVSPrint(CHAR8 *Buffer, UINTN BufferSize, const CHAR8 *Format, va_list Args) {
  return FormatText(Buffer, BufferSize, Format, Args);
}

UINTN UnicodeVSPrintAsciiFormat(CHAR16 *Buffer, UINTN BufferSize, const CHAR8 *Format, va_list Args) {
  return FormatText(Buffer, BufferSize, Format, Args);
}

// Turns a CHAR16 format into CHAR8 output: Sink::Put narrows each character with a cast, so
// characters above 0xFF keep only their low byte.
UINTN AsciiVSPrintUnicodeFormat(CHAR8 *Buffer, UINTN BufferSize, const CHAR16 *Format, va_list Args) {
  return FormatText(Buffer, BufferSize, Format, Args);
}

// BufferSize counts bytes: 64 bytes of CHAR16 hold 32 slots, so at most 31 characters plus the
// terminator; the return value is the number of characters written, not counting the terminator.
UINTN UnicodeSPrint(CHAR16 *Buffer, UINTN BufferSize, const CHAR16 *Format, ...) {
  va_list args;
  va_start(args, Format);
  UINTN length = FormatText(Buffer, BufferSize, Format, args);
  va_end(args);
  return length;
}

UINTN AsciiSPrint(CHAR8 *Buffer, UINTN BufferSize, const CHAR8 *Format, ...) {
  va_list args;
  va_start(args, Format);
  UINTN length = FormatText(Buffer, BufferSize, Format, args);
  va_end(args);
  return length;
}

UINTN UnicodeSPrintAsciiFormat(CHAR16 *Buffer, UINTN BufferSize, const CHAR8 *Format, ...) {
  va_list args;
  va_start(args, Format);
  UINTN length = FormatText(Buffer, BufferSize, Format, args);
  va_end(args);
  return length;
}

UINTN AsciiSPrintUnicodeFormat(CHAR8 *Buffer, UINTN BufferSize, const CHAR16 *Format, ...) {
  va_list args;
  va_start(args, Format);
  UINTN length = FormatText(Buffer, BufferSize, Format, args);
  va_end(args);
  return length;
}
