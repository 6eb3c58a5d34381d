// UEFI variables through the firmware (ZENTI 00h read, 01h write) and the
// secure-boot test built on them.
#pragma once

#include "uefi/base.h"

inline constexpr UINT32 ZENTI_VARIABLE_DATA_MAX = 0x4000;
inline constexpr UINT32 ZENTI_VARIABLE_NAME_CHARS = 1024;  // 1023 characters and the terminator

#pragma pack(push, 1)
// Sent in buffer 1.
struct VariableInfo {
  EFI_GUID VendorGuid;
  CHAR16 Name[ZENTI_VARIABLE_NAME_CHARS];
};
static_assert(sizeof(VariableInfo) == 0x810);

// Sent in buffer 2 and, for a read, read back from it.
struct VariableDataStruct {
  CHAR8 CallerSignature[4];  // in text order
  CHAR8 VarTag[4];           // "$Var"
  CHAR8 TblTag[4];           // "$Tbl"
  UINT32 Reserved0;
  UINT32 DataSize;  // room on a read, answered size after it; data length on a write (0 deletes)
  UINT8 Reserved1[9];
  UINT8 Revision;   // 10h
  UINT16 Checksum;  // writes only: data bytes and checksum sum to 0
  UINT8 Data[ZENTI_VARIABLE_DATA_MAX];
};
static_assert(sizeof(VariableDataStruct) == 0x4020);

struct VariableRequest {
  VariableInfo *Info;
  VariableDataStruct *Data;
};
static_assert(sizeof(VariableRequest) == 16);

struct VariableReadAnswer {
  UINT8 Status;
  VariableDataStruct *Data;
};
static_assert(sizeof(VariableReadAnswer) == 9);
#pragma pack(pop)

BOOLEAN Zenti_00h(const VariableRequest *Request, VariableReadAnswer *Answer);
BOOLEAN Zenti_01h(const VariableRequest *Request, UINT8 *Status);
// Reads a variable: its data into Data (room for ZENTI_VARIABLE_DATA_MAX
// bytes) when given, its size into *Size when given.
BOOLEAN SMI_ReadVariable(const CHAR16 *Name, const EFI_GUID *Guid, VOID *Data, UINT32 *Size);
// The same with the status the firmware answered in *Status (FFh when no
// SMI was raised), for callers that must tell "not found" (10h) apart.
BOOLEAN SMI_ReadVariableWithStatus(const CHAR16 *Name, const EFI_GUID *Guid, VOID *Data, UINT32 *Size,
                                   UINT8 *Status);
// Writes a variable; Length 0 (Data may then be NULL) deletes it.
BOOLEAN SMI_WriteVariable(const CHAR16 *Name, const EFI_GUID *Guid, const VOID *Data, UINT32 Length);
// Two's complement of the 16-bit sum of the data bytes (0 for none).
VOID ComputeVariableChecksum(const VOID *Data, UINT32 Length, UINT16 *Checksum);
// "SetupMode" can be read: the platform supports secure boot. Only "not
// found" counts as unsupported and is kept for the driver's life; another
// failure is not kept and counts as supported.
BOOLEAN IsSecureBootSupport();

// Back to the values the driver image holds at load (ResetLoadState).
VOID ResetZentiVariablesAtLoad();
