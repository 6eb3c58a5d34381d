// Protect-area flash ("-pbi:Type"): the file is the new content of the first
// protection region of that type, and no other block of the flash is written.
#include "firmware/update/protect_area_flash.h"

#include "base/console.h"
#include "base/log.h"
#include "base/memory_helpers.h"
#include "control/checks/password_check.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/rom_map.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/platform/oem_odm_call.h"
#include "firmware/platform/vendor_rules.h"
#include "firmware/update/update_pass.h"

namespace {

// On the boards whose vendor rules say so, an OEM Data region holds a
// firmware volume of a fixed kind.
constexpr UINT8 kOemDataType = 0x0A;
// These are the 16 bytes VerifyProfile looks for, at any offset, in the file for a profile region.
// They are compared byte for byte as they stand.
constexpr UINT8 kProfileFvGuid[16] = {0xD9, 0x54, 0x93, 0x7A, 0x68, 0x04, 0x4A, 0x44,
                                      0x81, 0xCE, 0x0B, 0xF6, 0x17, 0xD8, 0x90, 0xDF};
constexpr UINT32 kFvHeaderLengthAt = 48;
constexpr UINT32 kFvChecksumAt = 50;

// Reads a little-endian word: bytes 34h, 12h give 1234h.
UINT16 ReadU16(const UINT8 *At) { return static_cast<UINT16>(At[0] | (At[1] << 8)); }

BOOLEAN RefuseProtectArea(const CHAR16 *Reason) {
  TraceExit("VerifyProfile", Reason);
  return FALSE;
}

BOOLEAN IsProfileRegion() {
  // Both the vendor rule and a "-pbi:" type of 0Ah are needed. Any other region gets only the size
  // and presence checks.
  return PlatformVendorRules().ProfileRegionHoldsFirmwareVolume && GetProtectAreaTypeOption() == kOemDataType;
}

}  // namespace

UINT16 CalculateFvChecksum(const UINT8 *Header, UINT32 HeaderBytes) {
  const UINT32 Length = ReadU16(Header + kFvHeaderLengthAt);
  UINT16 Sum = 0;
  // The stored checksum word counts as 0; a header length past the file is
  // cut at its end.
  for (UINT32 At = 0; At + 1 < Length && At + 1 < HeaderBytes; At += 2)
    if (At != kFvChecksumAt) Sum = static_cast<UINT16>(Sum + ReadU16(Header + At));
  // This is the two's complement of the sum, so adding the stored word back gives 0 modulo 10000h.
  // A sum of 1234h gives EDCCh, and a sum of 0 wraps to 0.
  return static_cast<UINT16>(0x10000 - Sum);
}

BOOLEAN VerifyProfile(const UINT8 *File, UINT32 Size) {
  TraceEnter("VerifyProfile");
  UINT32 RegionStart = 0;
  UINT32 RegionSize = 0;
  // A type the map does not report counts as size 0. Any non-empty file then fails the size check,
  // while an empty one goes on to the region-count check.
  if (!GetSpecifyProtectArea(GetProtectAreaTypeOption(), 0, &RegionStart, &RegionSize)) RegionSize = 0;
  if (Size > RegionSize) {
    PrintScreenMessage(u"\r\nError:\r\nSize of Profile binary (0x%X) is larger than region size (0x%X)!\r\n", Size,
                       RegionSize);
    return RefuseProtectArea(u"Profile size error");
  }
  if (CountProtectRegionsOfType(GetProtectAreaTypeOption()) == 0) {
    if (IsProfileRegion())
      PrintScreenMessage(
          u"\r\nSystem BIOS did not support WDRT BIOS structure and Profile region cannot be updated!\r\n");
    else
      PrintScreenMessage(u"Input protected region type (0x%X) not found!\r\n", GetProtectAreaTypeOption());
    return RefuseProtectArea(u"Protect area type not found");
  }
  if (IsProfileRegion()) {
    BOOLEAN Found = FALSE;
    // The scan tries every offset. A file shorter than 16 bytes never enters the loop and is
    // refused as having no GUID.
    for (UINT32 At = 0; !Found && At + sizeof(kProfileFvGuid) <= Size; ++At)
      Found = AreBuffersEqual(File + At, kProfileFvGuid, sizeof(kProfileFvGuid));
    if (!Found) {
      PrintScreenMessage(u"\r\nSystem BIOS is not PelmorVek and Profile region cannot be updated!\r\n");
      return RefuseProtectArea(u"Pelmor FV GUID not found");
    }
    // The GUID makes the file at least 16 bytes; the header words need 52.
    const UINT16 Stored = Size >= kFvChecksumAt + 2 ? ReadU16(File + kFvChecksumAt) : 0;
    // The sum stops at Size, so a file shorter than its stated header length is summed only as far
    // as it goes. A file under 52 bytes is refused below whatever the result.
    const UINT16 Computed = CalculateFvChecksum(File, Size);
    LogMessage(LogLevelDetail, u"Old checksum: 0x%X, New checksum: 0x%X\r\n", Stored, Computed);
    if (Size < kFvChecksumAt + 2 || Stored != Computed) {
      PrintScreenMessage(u"\r\nError: Wrong checksum!\r\n");
      return RefuseProtectArea(u"Checksum error");
    }
    // The password is asked only for a profile region, and only after every file check has passed.
    if (!CheckPassword()) return RefuseProtectArea(u"Password error");
  }
  TraceExit("VerifyProfile");
  return TRUE;
}

VOID UnportectSpecifyProtectAreaType(UINT8 Type) {
  UINT32 PrivateCount = 0;
  UINT32 ProtectCount = 0;
  PrivateRegionEntry *PrivateList = NULL;
  ProtectRegionEntry *ProtectList = NULL;
  // With no ROM map in use, nothing is unprotected.
  if (!GetRomMapInUse(&PrivateCount, &PrivateList, &ProtectCount, &ProtectList) || ProtectList == NULL) return;
  for (UINT32 i = 0; i < ProtectCount; ++i) {
    const ProtectRegionEntry Entry = ProtectList[i];
    if (Entry.Type != Type) continue;
    // Only the first entry of the type is used. A zero-size first entry ends the search without
    // unprotecting anything, even when a later entry of that type exists.
    if (Entry.Size == 0) return;
    const UINT64 End = static_cast<UINT64>(Entry.Start) + Entry.Size - 1;
    const UINT32 Last = End > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<UINT32>(End);
    SetBlockProtectByRange(Entry.Start, Last, 0);
    LogMessage(LogLevelDetail, u" Unprotect [%02Xh] %08Xh - %08Xh\r\n", Type, Entry.Start, Last);
    return;
  }
}

BOOLEAN FlashProtectAreaOnly(const UINT8 *File, UINT32 Size) {
  TraceEnter("FlashProtectAreaOnly");
  if (!VerifyProfile(File, Size)) {
    TraceExit("FlashProtectAreaOnly", u"Verify profile failed");
    return FALSE;
  }
  // The region must lie in the ROM for the file to be placed at its offset.
  UINT32 Start = 0;
  UINT32 RegionSize = 0;
  // VerifyProfile has already found a region of this type, so Start here is that region's start.
  GetSpecifyProtectArea(GetProtectAreaTypeOption(), 0, &Start, &RegionSize);
  const UINT32 RomBase = GetRomBaseAddress();
  const UINT32 RomSize = GetRomSize();
  // The sum is done in 64 bits so it cannot wrap. For example, RomBase FF000000h, RomSize
  // 1000000h, Start FFF00000h and Size 200000h give F00000h + 200000h = 1100000h, which is past
  // the ROM and refused.
  if (Start < RomBase || static_cast<UINT64>(Start - RomBase) + Size > RomSize) {
    PrintScreenMessage(u"Input protected region type (0x%X) not found!\r\n", GetProtectAreaTypeOption());
    TraceExit("FlashProtectAreaOnly", u"Region outside the ROM");
    return FALSE;
  }
  // Every block is protected first and then only the region's blocks are unprotected, so they are
  // the only ones left open for the whole-image pass.
  SetAllBlockProtect(1);
  UnportectSpecifyProtectAreaType(GetProtectAreaTypeOption());
  // The image is ROM-sized and zero-filled, and only the region's offset receives the file's
  // bytes.
  auto *Image = static_cast<UINT8 *>(AllocateZeroMemory(RomSize));
  if (Image == NULL) {
    PrintScreenMessage(u"Error: Allocate memory for updating failed. (0x%X)\r\n", RomSize);
    TraceExit("FlashProtectAreaOnly", u"Allocate memory failed");
    return FALSE;
  }
  LogMessage(LogLevelKey, u" Image Size 0x%X\r\n", Size);
  CopyBuffer(Image + (Start - RomBase), File, Size);
  // The OEM/ODM call brackets the update: 1, 0 before it, then 2 followed by 1 on success or 2 on
  // failure.
  SMI_OemOdmCustom2(1, 0);
  const BOOLEAN Updated = UpdateProcEntire(Image);
  SMI_OemOdmCustom2(2, Updated ? 1 : 2);
  // Kept for the rest of the run, as the engine's pass may still refer to it.
  if (!Updated) {
    TraceExit("FlashProtectAreaOnly", u"Update failed");
    return FALSE;
  }
  // A partial-flash completion status is recorded only when the update succeeded.
  SetStatus_16h(COMPLETE_NOT_GIVEN, COMPLETE_STATUS_FLASH_PARTIAL);
  TraceExit("FlashProtectAreaOnly");
  return TRUE;
}
