// Formatted printing to UTF-16 and ASCII buffers and to the console.
//
// Conversions: %a ASCII text, %s UTF-16 text (in both printers), %c a
// character, %r an EFI_STATUS name, %d %u %x %X numbers, %p a pointer, %%.
// Flags '-' (left-justify) and '0' (zero pad), a decimal width or '*'; 'l' or
// 'll' makes a number 64 bits (32 bits without). Hex digits are upper case;
// %X always pads with zeros to its width. Every LF of the format is written
// as CR LF (a CR LF already in the format stays CR LF). Output is cut to the
// buffer and always terminated. BufferSize is in bytes; the result is the
// number of characters written, without the terminator.
//
// Also: %g an EFI_GUID pointer (upper-case digits), a precision ".n" (at most
// n characters of a text, at least n digits of a number), the flags '+', ' '
// and ',' (thousands separators) for %d. %p prints 16 digits. A NULL %s or %a
// prints "<null string>"; an unknown conversion prints its character. An LF
// CR pair of the format is written as one CR LF. Texts of arguments are copied
// as they are (their LF stays LF); the ASCII printers keep the low byte of
// each UTF-16 character.
#pragma once

#include "uefi/base.h"

UINTN UnicodeVSPrint(CHAR16 *Buffer, UINTN BufferSize, const CHAR16 *Format, va_list Args);
UINTN UnicodeSPrint(CHAR16 *Buffer, UINTN BufferSize, const CHAR16 *Format, ...);
UINTN AsciiVSPrint(CHAR8 *Buffer, UINTN BufferSize, const CHAR8 *Format, va_list Args);
UINTN AsciiSPrint(CHAR8 *Buffer, UINTN BufferSize, const CHAR8 *Format, ...);
// UTF-16 output from an ASCII format, and the reverse.
UINTN UnicodeVSPrintAsciiFormat(CHAR16 *Buffer, UINTN BufferSize, const CHAR8 *Format, va_list Args);
UINTN UnicodeSPrintAsciiFormat(CHAR16 *Buffer, UINTN BufferSize, const CHAR8 *Format, ...);
UINTN AsciiVSPrintUnicodeFormat(CHAR8 *Buffer, UINTN BufferSize, const CHAR16 *Format, va_list Args);
UINTN AsciiSPrintUnicodeFormat(CHAR8 *Buffer, UINTN BufferSize, const CHAR16 *Format, ...);

// Formats into a buffer of 320 characters (longer results are cut) and
// writes it to the system table's ConOut; returns the characters formatted.
UINTN Print(const CHAR16 *Format, ...);
UINTN VPrint(const CHAR16 *Format, va_list Args);

// The name %r prints for a status ("Success", "Not Found", ...); NULL for a
// code without a name (%r then prints the low 32 bits in 8 hex digits).
const CHAR8 *EfiStatusName(EFI_STATUS Status);
