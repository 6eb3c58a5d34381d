// The PFAT flash: signed blocks (header, ROM data, certificate) handed to
// the firmware one after another through 41h/42h, with a status query
// before and a result query after each write; the shell-mode route and the
// capsule-mode entry.
#pragma once

#include "firmware/layout/block_table.h"
#include "uefi/base.h"

// 41h data type 5Ah: the result of the last PFAT block written.
inline constexpr UINT8 EXTRA_DATA_TYPE_PFAT_RESULT = 0x5A;

// The 41h status query (Type, SecondByte, Size); *Value (optional) gets a
// valid return code. FALSE, with its text, for an answer that refuses.
BOOLEAN GetStatus41h_Pfat(UINT8 Type, UINT8 SecondByte, UINT32 Size, UINT64 *Value);
// The result of the last block written; *ReturnCode (optional) gets it.
BOOLEAN SMI_PfatDataGetResult(UINT64 *ReturnCode);
// One block: status query, 42h write, result query; TRUE for return code 0.
BOOLEAN WritePfatBlock(const UINT8 *Block, UINT32 Size, UINT32 Index, UINT8 Flag);
// Count entries of RomBlockSize bytes from the BIOS region's base, each
// protected when a protected ROM block overlaps it; the caller frees it.
// NULL when memory runs out.
BlockEntry *GetPfatBlockTable(UINT32 Count, UINT32 RomBlockSize);
// The whole flash of the three parts: every unprotected block written.
BOOLEAN RunPfatFlash(const UINT8 *Rom, UINT32 RomSize, const UINT8 *Header, UINT32 HeaderSize,
                     const UINT8 *Certificate, UINT32 CertificateSize);
// RunPfatFlash over the image ProcessPfatImage recognised last.
BOOLEAN FuncUpdate_PFAT(const UINT8 *Image, UINT32 Size);
// The EC part and region set-up of the shell route: an FD smaller than the
// ROM (a region image) or at least as large.
BOOLEAN FuncSize_regionPfat(const UINT8 *Image, UINT32 FdSize);
BOOLEAN FuncSize_entirePfat(const UINT8 *Image, UINT32 FdSize);
// The shell-mode PFAT route (the 15h route without PFAT support).
BOOLEAN FuncUpdate_via42h(const UINT8 *Image, UINT32 Size);
// The capsule-mode PFAT flash of the BIOS slot with the PFAT header and
// certificate slots; reports to the firmware before and after.
BOOLEAN FlashPfatImage(const UINT8 *Rom, UINT32 RomSize, const UINT8 *Header, UINT32 HeaderSize,
                       const UINT8 *Certificate, UINT32 CertificateSize);
