// The PFAT block table and loop, and the two entries that run it:
// FuncUpdate_PFAT over a PFAT image, FlashPfatImage over the capsule slots.
#include "firmware/update/pfat_flash.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/output/capsule_progress.h"
#include "firmware/images/pfat_image.h"
#include "firmware/layout/block_reservation.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/oem_odm_call.h"
#include "firmware/transport/zenti_transport.h"

namespace {

// Progress stage numbers passed to UpdateCapsuleUpdatePercentage: stage 1 with the ROM bytes done
// so far, stage 12 with 0 once every block is through.
constexpr UINT32 kProgressBios = 1;
constexpr UINT32 kProgressComplete = 12;

// The three parts' geometry, from the two section heads.
struct PfatGeometry {
  // Blocks per part, read from the header section head only.
  UINT32 Count;
  UINT32 HeaderBlockSize;
  // Read from the header head's Last field, not from the certificate head.
  UINT32 RomBlockSize;
  UINT32 CertificateBlockSize;
};

// Each head is copied into a local before its fields are read, so the source pointers need no
// alignment. Only BlockSize is taken from the certificate head.
PfatGeometry GeometryOf(const UINT8 *Header, const UINT8 *Certificate) {
  PfatSectionHead Head = {};
  CopyBuffer(&Head, Header, sizeof(Head));
  PfatGeometry Geometry = {Head.BlockCount, Head.BlockSize, Head.Last, 0};
  CopyBuffer(&Head, Certificate, sizeof(Head));
  Geometry.CertificateBlockSize = Head.BlockSize;
  return Geometry;
}

BOOLEAN RunEnd(BOOLEAN Result, const CHAR16 *Reason) {
  TraceExit("RunPfatFlash", Reason);
  return Result;
}

// A part's size against its blocks (and the section head), in 64 bits.
BOOLEAN SizeRight(const CHAR16 *Line, UINT32 Size, UINT32 BlockSize, UINT32 Count, UINT32 Head) {
  // Worked example: 0x10 ROM blocks of 0x10000 must total exactly 0x100000. The header part adds
  // PFAT_HEAD_SIZE. The 64-bit product keeps 0x10000 * 0x10000 from wrapping to 0.
  if (static_cast<UINT64>(BlockSize) * Count + Head == Size) return TRUE;
  // Line takes three values, so Head is not printed even when non-zero.
  LogMessage(LogLevelDetail, Line, Size, BlockSize, Count);
  return FALSE;
}

// Any protected ROM block that overlaps [First, Last] protects the PFAT block.
UINT8 OverlapsProtected(const BlockEntry *Rom, UINT32 Rows, UINT64 First, UINT64 Last) {
  for (UINT32 i = 0; i < Rows; ++i) {
    const UINT64 RomFirst = Rom[i].Address;
    const UINT64 RomLast = RomFirst + Rom[i].Size - 1;
    if (Rom[i].Protected && Rom[i].Size != 0 && RomFirst <= Last && RomLast >= First) return 1;
  }
  return 0;
}

}  // namespace

// The copied ROM table is freed on every path after it was obtained. The returned table is a new
// allocation of Count entries.
BlockEntry *GetPfatBlockTable(UINT32 Count, UINT32 RomBlockSize) {
  TraceEnter("GetPfatBlockTable");
  BlockEntry *Rom = CopyBlockTable();
  if (Rom == NULL) {
    TraceExit("GetPfatBlockTable", u"Allocate memory failed");
    return NULL;
  }
  const UINT32 Rows = GetBlockTableRowCount();
  ExternalRegionSlot Bios = {};
  // If the region map or the BIOS entry cannot be read, Bios is zeroed and the PFAT blocks start
  // at the ROM base.
  if (!SMI_GetExternalRegionMap(NULL, 0) || !GetExternalRegionByType(EXT_REGION_BIOS, &Bios)) Bios = {};
  const UINT32 BiosBase = GetRomBaseAddress() + Bios.Offset;
  const UINT32 FirstSize = Rows != 0 ? Rom[0].Size : 0;
  // Used only for the log: the BIOS region size in units of the first ROM row's size. For example,
  // 0x800000 over 0x10000 gives 128.
  const UINT32 BiosBlocks = FirstSize != 0 ? Bios.Size / FirstSize : 0;
  LogMessage(LogLevelDetail, u"Block count = %d\r\n", BiosBlocks);
  LogMessage(LogLevelDetail, u"===== BIOS region Table =====\r\n");
  UINT32 First = 0;
  while (First < Rows && Rom[First].Address < BiosBase) ++First;
  LogBlockProtectTable(Rom + First, BiosBlocks < Rows - First ? BiosBlocks : Rows - First);

  // More entries than a 32-bit allocation holds are no PFAT image.
  const UINT64 TableBytes = static_cast<UINT64>(Count) * sizeof(BlockEntry);
  BlockEntry *Table =
      TableBytes <= 0xFFFFFFFFull ? static_cast<BlockEntry *>(AllocateZeroMemory(static_cast<UINT32>(TableBytes))) : NULL;
  if (Table != NULL) {
    for (UINT32 i = 0; i < Count; ++i) {
      // The protection test uses the full 64-bit range, while the entry keeps only the low 32 bits
      // of the address.
      const UINT64 Address = BiosBase + static_cast<UINT64>(i) * RomBlockSize;
      Table[i] = {static_cast<UINT32>(Address), RomBlockSize,
                  OverlapsProtected(Rom, Rows, Address, Address + RomBlockSize - 1)};
    }
    LogMessage(LogLevelDetail, u"===== PFAT Table =====\r\n");
    LogBlockProtectTable(Table, Count);
  }
  FreeMemory(&Rom);
  TraceExit("GetPfatBlockTable", Table == NULL ? u"Allocate memory failed" : NULL);
  return Table;
}

// Checks the three part sizes against their heads and builds the protection table. Each block is
// then assembled from its header slice, ROM slice and certificate slice and written unless
// protected. The first failed write frees both buffers and ends the run.
BOOLEAN RunPfatFlash(const UINT8 *Rom, UINT32 RomSize, const UINT8 *Header, UINT32 HeaderSize,
                     const UINT8 *Certificate, UINT32 CertificateSize) {
  TraceEnter("RunPfatFlash");
  if (Rom == NULL || Header == NULL || Certificate == NULL) return RunEnd(FALSE, kZentiInputNull);
  // The heads themselves must lie inside their parts.
  if (HeaderSize < PFAT_HEAD_SIZE || CertificateSize < PFAT_HEAD_SIZE)
    return RunEnd(FALSE, u"Input PFAT header buffer size incorrect");
  const PfatGeometry G = GeometryOf(Header, Certificate);
  if (!SizeRight(u" Image Size (0x%X) != ROM Block Size (0x%X) * Block Count (0x%X)\r\n", RomSize, G.RomBlockSize,
                 G.Count, 0))
    return RunEnd(FALSE, u"Input image buffer size incorrect");
  if (!SizeRight(u" HDR Size (0x%X) != HDR Block Size (0x%X) * Block Count (0x%X)\r\n", HeaderSize, G.HeaderBlockSize,
                 G.Count, PFAT_HEAD_SIZE))
    return RunEnd(FALSE, u"Input PFAT header buffer size incorrect");
  if (!SizeRight(u" CER Size (0x%X) != CER Block Size (0x%X) * Block Count (0x%X)\r\n", CertificateSize,
                 G.CertificateBlockSize, G.Count, PFAT_HEAD_SIZE))
    return RunEnd(FALSE, u"Input PFAT cer buffer size incorrect");
  // No blocks, or empty ones, leave nothing to send.
  if (G.Count == 0 || G.RomBlockSize == 0) return RunEnd(FALSE, u"Block count is 0");
  // One sent block is the three slices back to back; for example, 0x400 + 0x10000 + 0x200 gives
  // 0x10600 bytes.
  const UINT64 BlockBytes = static_cast<UINT64>(G.HeaderBlockSize) + G.RomBlockSize + G.CertificateBlockSize;
  if (BlockBytes > 0xFFFFFFFFull) return RunEnd(FALSE, u"Block size incorrect");

  SetReservedBlock_13h();
  // Where the BIOS region starts decides which PFAT blocks are protected: a
  // region map that cannot be read leaves that unknown, so nothing is sent.
  if (!SMI_GetExternalRegionMap(NULL, 0)) return RunEnd(FALSE, u"Get region map failed");
  BlockEntry *Table = GetPfatBlockTable(G.Count, G.RomBlockSize);
  if (Table == NULL) return RunEnd(FALSE, u"Allocate memory failed");
  // Tracks the last unprotected block, which is sent with flag 00h while each earlier written
  // block gets EFh. If all blocks are protected it stays 0, and that block is skipped anyway.
  UINT32 LastToWrite = 0;
  for (UINT32 i = 0; i < G.Count; ++i)
    if (!Table[i].Protected) LastToWrite = i;
  UINT8 *Block = static_cast<UINT8 *>(AllocateZeroMemory(static_cast<UINT32>(BlockBytes)));
  if (Block == NULL) {
    FreeMemory(&Table);
    return RunEnd(FALSE, u"Allocate memory failed");
  }

  UINT32 Done = 0;
  for (UINT32 i = 0; i < G.Count; ++i) {
    ZeroBuffer(Block, static_cast<UINT32>(BlockBytes));
    // Slice i of each section lies after that section's head at i times its block size. The ROM
    // part has no head.
    CopyBuffer(Block, Header + PFAT_HEAD_SIZE + static_cast<UINT64>(i) * G.HeaderBlockSize, G.HeaderBlockSize);
    CopyBuffer(Block + G.HeaderBlockSize, Rom + static_cast<UINT64>(i) * G.RomBlockSize, G.RomBlockSize);
    CopyBuffer(Block + G.HeaderBlockSize + G.RomBlockSize,
               Certificate + PFAT_HEAD_SIZE + static_cast<UINT64>(i) * G.CertificateBlockSize, G.CertificateBlockSize);
    // Counted before the protection test, so the reported progress includes skipped blocks.
    Done += G.RomBlockSize;
    if (Table[i].Protected) {
      LogMessage(LogLevelDetail, u" [%02d] block protected (0x%08X)\r\n", i, Table[i].Address);
      continue;
    }
    const UINT8 Flag = i == LastToWrite ? 0x00 : 0xEF;
    LogMessage(LogLevelDetail, u" [%02d] block updating (0x%02X)\r\n", i, Flag);
    if (!WritePfatBlock(Block, static_cast<UINT32>(BlockBytes), i, Flag)) {
      FreeMemory(&Block);
      FreeMemory(&Table);
      return RunEnd(FALSE, u"Write PFAT block failed");
    }
    UpdateCapsuleUpdatePercentage(kProgressBios, Done);
    // Percentage by block index: with 8 blocks, index 3 gives (3+1)*100/8 = 50.
    PrintScreenMessage(u"\r                           Updating PFAT %3d%%",
                       static_cast<UINT32>((static_cast<UINT64>(i) + 1) * 100 / G.Count));
  }
  UpdateCapsuleUpdatePercentage(kProgressComplete, 0);
  PrintScreenMessage(u"\r                           Update PFAT completed.\r\n");
  FreeMemory(&Block);
  FreeMemory(&Table);
  return RunEnd(TRUE, NULL);
}

// Offsets come from GetPfatState, which describes the image recognised last; only a signed PFAT
// image is accepted.
BOOLEAN FuncUpdate_PFAT(const UINT8 *Image, UINT32 Size) {
  TraceEnter("FuncUpdate_PFAT");
  const PfatState *State = GetPfatState();
  if (Image == NULL || !State->IsPfat || !State->Signed) {
    PrintScreenMessage(
        u"Error:\r\nIt only supports to flash signed PFAT image on current platform.\r\nThe image to be updated is not a "
        u"PFAT image.\r\n");
    return ZentiFail("FuncUpdate_PFAT", u"Not PFAT image");
  }
  // Both heads and their sections must lie inside the image.
  const UINT64 HeaderAt = State->HeaderOffset;
  const UINT64 CertificateAt = State->CertificateOffset;
  if (HeaderAt + PFAT_HEAD_SIZE > Size || CertificateAt + PFAT_HEAD_SIZE > Size)
    return ZentiFail("FuncUpdate_PFAT", u"PFAT section past the image");
  const PfatGeometry G = GeometryOf(Image + HeaderAt, Image + CertificateAt);
  const UINT64 RomSize = static_cast<UINT64>(G.RomBlockSize) * G.Count;
  const UINT64 HeaderSize = static_cast<UINT64>(G.HeaderBlockSize) * G.Count + PFAT_HEAD_SIZE;
  const UINT64 CertificateSize = static_cast<UINT64>(G.CertificateBlockSize) * G.Count + PFAT_HEAD_SIZE;
  // The ROM part starts at offset 0 and must end at or before the header section, and both
  // sections must end inside the image. Because each size is then at most Size, the 32-bit casts
  // below keep their values.
  if (RomSize > HeaderAt || HeaderAt + HeaderSize > Size || CertificateAt + CertificateSize > Size)
    return ZentiFail("FuncUpdate_PFAT", u"PFAT section past the image");
  const BOOLEAN Result = RunPfatFlash(Image, static_cast<UINT32>(RomSize), Image + HeaderAt,
                                      static_cast<UINT32>(HeaderSize), Image + CertificateAt,
                                      static_cast<UINT32>(CertificateSize));
  TraceExit("FuncUpdate_PFAT", Result ? NULL : u"RunPfatFlash failed");
  return Result;
}

// The end call to the firmware is made whether or not the flash succeeded. A failed end call is
// reported ahead of the flash result. Only a full success records the 16h flash-entire status.
BOOLEAN FlashPfatImage(const UINT8 *Rom, UINT32 RomSize, const UINT8 *Header, UINT32 HeaderSize,
                       const UINT8 *Certificate, UINT32 CertificateSize) {
  static constexpr CHAR8 Name[] = "FlashPfatImage";
  TraceEnter(Name);
  if (Rom == NULL || Header == NULL || Certificate == NULL) return ZentiFail(Name, kZentiInputNull);
  // A refused begin call means nothing is flashed and no end call is made.
  if (!SMI_OemOdmCustom2(OEM_ODM_ACTION_BEGIN, OEM_ODM_STATUS_NONE))
    return ZentiFail(Name, u"SMI_OemOdmCustom2 before flash fail");
  const BOOLEAN Flashed = RunPfatFlash(Rom, RomSize, Header, HeaderSize, Certificate, CertificateSize);
  if (!SMI_OemOdmCustom2(OEM_ODM_ACTION_END, Flashed ? OEM_ODM_STATUS_SUCCESS : OEM_ODM_STATUS_FAILURE))
    return ZentiFail(Name, u"SMI_OemOdmCustom2 after flash fail");
  if (!Flashed) return ZentiFail(Name, u"Update PFAT failed");
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_ENTIRE);
  TraceExit(Name);
  return TRUE;
}
