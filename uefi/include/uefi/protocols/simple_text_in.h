// EFI Simple Text Input protocol.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID gEfiSimpleTextInProtocolGuid = {
    0x387477C1, 0x69C7, 0x11D2, {0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B}};

// A key that is not a character, such as an arrow or Esc, comes as a ScanCode with UnicodeChar 0.
// A character comes with ScanCode SCAN_NULL.
struct EFI_INPUT_KEY {
  UINT16 ScanCode;
  CHAR16 UnicodeChar;
};
static_assert(sizeof(EFI_INPUT_KEY) == 4);

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
  EFI_STATUS(EFIAPI *Reset)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, BOOLEAN ExtendedVerification);
  EFI_STATUS(EFIAPI *ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL *This, EFI_INPUT_KEY *Key);
  EFI_EVENT WaitForKey;
};

#define SCAN_NULL 0x0000
#define SCAN_UP 0x0001
#define SCAN_DOWN 0x0002
#define SCAN_ESC 0x0017
#define CHAR_NULL 0x0000
#define CHAR_BACKSPACE 0x0008
#define CHAR_LINEFEED 0x000A
// The Enter key arrives as CHAR_CARRIAGE_RETURN.
#define CHAR_CARRIAGE_RETURN 0x000D
