// FlashEngineProtocol: the one protocol the driver installs. Its only member
// looks a function of the flash run up by its UTF-16 name.
#pragma once

#include "uefi/base.h"

inline constexpr EFI_GUID gFlashEngineProtocolGuid = {
    0x530D4469, 0x5683, 0x4EAD, {0xAF, 0x79, 0x54, 0xD1, 0x88, 0x2B, 0x8A, 0x35}};

typedef VOID *(EFIAPI *FLASH_GET_FUNCTION_BY_NAME)(const CHAR16 *Name);

struct FlashEngineProtocol {
  FLASH_GET_FUNCTION_BY_NAME GetFunctionByName;
};
static_assert(sizeof(FlashEngineProtocol) == 8);

// One row of the by-name table: the name padded with NULs, then the function.
struct FlashFunctionEntry {
  CHAR16 Name[64];
  VOID *Function;
};
static_assert(sizeof(FlashFunctionEntry) == 136);

// The installed interface, one static instance.
extern FlashEngineProtocol gFlashEngine;

VOID *EFIAPI GetFunctionByName(const CHAR16 *Name);
