// UEFI Shell protocols, as far as a shell application uses them: its own
// argument list and the shell's current directory and command execution.
#pragma once

#include "uefi/system_table.h"

inline constexpr EFI_GUID gEfiShellParametersProtocolGuid = {
    0x752F3136, 0x4E16, 0x4FDC, {0xA2, 0x2A, 0xE5, 0xF4, 0x68, 0x12, 0xF4, 0xCA}};
inline constexpr EFI_GUID gEfiShellProtocolGuid = {
    0x6302D008, 0x7F9B, 0x4F30, {0x87, 0xAC, 0x60, 0xC9, 0xFE, 0xF5, 0xDA, 0x4E}};

struct EFI_SHELL_PARAMETERS_PROTOCOL {
  CHAR16 **Argv;
  UINTN Argc;
  VOID *StdIn;
  VOID *StdOut;
  VOID *StdErr;
};

struct EFI_SHELL_PROTOCOL {
  EFI_STATUS(EFIAPI *Execute)(EFI_HANDLE *ParentImageHandle, CHAR16 *CommandLine, CHAR16 **Environment,
                               EFI_STATUS *StatusCode);
  VOID *GetEnv;
  VOID *SetEnv;
  VOID *GetAlias;
  VOID *SetAlias;
  VOID *GetHelpText;
  VOID *GetDevicePathFromMap;
  VOID *GetMapFromDevicePath;
  VOID *GetDevicePathFromFilePath;
  VOID *GetFilePathFromDevicePath;
  VOID *SetMap;
  const CHAR16 *(EFIAPI *GetCurDir)(const CHAR16 *FileSystemMapping);
  // Further members are not used.
};
static_assert(offsetof(EFI_SHELL_PROTOCOL, GetCurDir) == 88);
