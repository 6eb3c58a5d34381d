// UEFI base types, status codes and calling convention.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdarg.h>

typedef uint8_t UINT8;
typedef uint16_t UINT16;
typedef uint32_t UINT32;
typedef uint64_t UINT64;
typedef int8_t INT8;
typedef int16_t INT16;
typedef int32_t INT32;
typedef int64_t INT64;
// UINTN and INTN are fixed at 64 bits; the static_assert below checks that pointers are 8 bytes as
// well.
typedef uint64_t UINTN;
typedef int64_t INTN;
typedef char CHAR8;
typedef char16_t CHAR16;
typedef UINT8 BOOLEAN;
typedef void VOID;

// Handles, events and the 64-bit UINTN all rest on pointers being 8 bytes wide.
static_assert(sizeof(void *) == 8, "x86-64 only");

#define TRUE ((BOOLEAN)1)
#define FALSE ((BOOLEAN)0)

#ifndef NULL
// NULL is defined here only when no header has defined it first.
#define NULL nullptr
#endif

#define IN
#define OUT
#define OPTIONAL
#define CONST const

// Everything the firmware or the front end calls through a pointer uses the
// UEFI (Microsoft x64) calling convention, in the host build too.
#define EFIAPI __attribute__((ms_abi))

// EFI_STATUS is unsigned; an error is marked by bit 63 alone and the low bits hold the code.
typedef UINTN EFI_STATUS;
typedef VOID *EFI_HANDLE;
typedef VOID *EFI_EVENT;
typedef UINT64 EFI_PHYSICAL_ADDRESS;
typedef UINT64 EFI_VIRTUAL_ADDRESS;
typedef UINTN EFI_TPL;
typedef UINT64 EFI_LBA;

struct EFI_GUID {
  UINT32 Data1;
  UINT16 Data2;
  UINT16 Data3;
  UINT8 Data4[8];
};
static_assert(sizeof(EFI_GUID) == 16);

// Compares field by field, so padding bytes never take part. All 16 bytes are data anyway, as the
// assert above checks.
inline bool operator==(const EFI_GUID &a, const EFI_GUID &b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

// Bit 63 is the sign bit of INTN. For example, EFI_NOT_FOUND is 0x800000000000000E, which reads as
// negative, so EFI_ERROR holds for it. EFI_SUCCESS and the warnings (small positive values) are
// not errors.
#define EFI_ERROR_BIT ((UINTN)1 << 63)
#define ENCODE_ERROR(c) ((EFI_STATUS)(EFI_ERROR_BIT | (c)))
#define ENCODE_WARNING(c) ((EFI_STATUS)(c))
#define EFI_ERROR(s) (((INTN)(EFI_STATUS)(s)) < 0)

#define EFI_SUCCESS 0
#define EFI_LOAD_ERROR ENCODE_ERROR(1)
#define EFI_INVALID_PARAMETER ENCODE_ERROR(2)
#define EFI_UNSUPPORTED ENCODE_ERROR(3)
#define EFI_BAD_BUFFER_SIZE ENCODE_ERROR(4)
#define EFI_BUFFER_TOO_SMALL ENCODE_ERROR(5)
#define EFI_NOT_READY ENCODE_ERROR(6)
#define EFI_DEVICE_ERROR ENCODE_ERROR(7)
#define EFI_WRITE_PROTECTED ENCODE_ERROR(8)
#define EFI_OUT_OF_RESOURCES ENCODE_ERROR(9)
#define EFI_VOLUME_CORRUPTED ENCODE_ERROR(10)
#define EFI_VOLUME_FULL ENCODE_ERROR(11)
#define EFI_NO_MEDIA ENCODE_ERROR(12)
#define EFI_MEDIA_CHANGED ENCODE_ERROR(13)
#define EFI_NOT_FOUND ENCODE_ERROR(14)
#define EFI_ACCESS_DENIED ENCODE_ERROR(15)
#define EFI_NO_RESPONSE ENCODE_ERROR(16)
#define EFI_NO_MAPPING ENCODE_ERROR(17)
#define EFI_TIMEOUT ENCODE_ERROR(18)
#define EFI_NOT_STARTED ENCODE_ERROR(19)
#define EFI_ALREADY_STARTED ENCODE_ERROR(20)
#define EFI_ABORTED ENCODE_ERROR(21)
#define EFI_ICMP_ERROR ENCODE_ERROR(22)
#define EFI_TFTP_ERROR ENCODE_ERROR(23)
#define EFI_PROTOCOL_ERROR ENCODE_ERROR(24)
#define EFI_INCOMPATIBLE_VERSION ENCODE_ERROR(25)
#define EFI_SECURITY_VIOLATION ENCODE_ERROR(26)
#define EFI_CRC_ERROR ENCODE_ERROR(27)
#define EFI_END_OF_MEDIA ENCODE_ERROR(28)
#define EFI_END_OF_FILE ENCODE_ERROR(31)
#define EFI_INVALID_LANGUAGE ENCODE_ERROR(32)
#define EFI_COMPROMISED_DATA ENCODE_ERROR(33)

#define EFI_WARN_UNKNOWN_GLYPH ENCODE_WARNING(1)
#define EFI_WARN_DELETE_FAILURE ENCODE_WARNING(2)
#define EFI_WARN_WRITE_FAILURE ENCODE_WARNING(3)
#define EFI_WARN_BUFFER_TOO_SMALL ENCODE_WARNING(4)
#define EFI_WARN_STALE_DATA ENCODE_WARNING(5)

#define EFI_PAGE_SIZE 0x1000
// Rounds up to whole 4 KiB pages: 0x1000 gives 1 page, and 0x1001 gives 1 + 1 = 2.
#define EFI_SIZE_TO_PAGES(s) (((UINTN)(s) >> 12) + (((UINTN)(s) & 0xFFF) ? 1 : 0))
#define EFI_PAGES_TO_SIZE(p) ((UINTN)(p) << 12)

// Only for true arrays; given a pointer, it divides the pointer's size by the element's.
#define ARRAY_SIZE(a) (sizeof(a) / sizeof((a)[0]))
