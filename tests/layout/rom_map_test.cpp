// The platform ROM map (12h): both lists as the driver counts and keeps
// them, the copies it hands out, the lookups by type and the tables.
#include "base/memory_helpers.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/rom_map.h"
#include "layout_fixture.h"

namespace {

// Every test here starts from a 256 KiB flash with two private regions and three protection
// regions, two of them type 06h. A test may change these lists before it calls Open, as
// FullListsHaveNoEndMark does.
class RomMap : public LayoutTest {
 protected:
  RomMap() {
    // QueryTables shows each offset as start minus FFFC0000h, which is 4 GiB minus this 40000h
    // size: FFFF0000h gives 30000h and FFFC9000h gives 9000h.
    board.flash.size = 0x40000;
    board.flash.privateRegions = {{0xFFFF0000, 0x2000}, {0xFFFC9000, 0x1000}};
    board.flash.protectRegions = {{0x06, 0xFFFC0000, 0x4000}, {0x10, 0xFFFC8000, 0x1000}, {0x06, 0xFFFD0000, 0x800}};
  }
};

TEST_F(RomMap, ListsAreCountedAndCopied) {
  Open();
  ASSERT_TRUE(SMI_GetPlatformRomMap());
  // The first recorded 12h call's two memory writes must land at ESI and then EDI, so the driver
  // must pass the private buffer in ESI and the protection buffer in EDI.
  const sim::ZentiCall call = handler().CallsTo(0x12).at(0);
  EXPECT_EQ(call.writes.at(0).address, call.in.esi);  // private list
  EXPECT_EQ(call.writes.at(1).address, call.in.edi);  // protection list

  UINT32 privateCount = 0, protectCount = 0;
  PrivateRegionEntry *privateList = nullptr;
  ProtectRegionEntry *protectList = nullptr;
  // The lists come back as copies allocated for the caller, who returns them with FreeMemory.
  ASSERT_TRUE(GetPlatformRomMapCopy(&privateCount, &privateList, &protectCount, &protectList));
  ASSERT_EQ(privateCount, 2u);
  ASSERT_EQ(protectCount, 3u);
  EXPECT_EQ(UINT32{privateList[1].Start}, 0xFFFC9000u);
  EXPECT_EQ(UINT32{protectList[2].Size}, 0x800u);
  EXPECT_EQ(protectList[1].Type, 0x10);
  FreeMemory(&privateList);
  FreeMemory(&protectList);

  EXPECT_EQ(CountProtectRegionsOfType(0x06), 2);
  EXPECT_EQ(CountProtectRegionsOfType(0x05), 0);
  UINT32 start = 0, size = 0;
  // The index counts type-06h entries only, in list order: FFFC0000h is index 0 and FFFD0000h is
  // index 1. The match is also printed to the console.
  EXPECT_TRUE(GetSpecifyProtectArea(0x06, 1, &start, &size));
  EXPECT_EQ(start, 0xFFFD0000u);
  EXPECT_EQ(size, 0x800u);
  EXPECT_TRUE(ConsoleHas("[6h]  Address: FFFD0000h  Size: 800h\r\n"));
  // With only two type-06h entries, index 2 is past the end, so the lookup fails.
  EXPECT_FALSE(GetSpecifyProtectArea(0x06, 2, nullptr, nullptr));
}

TEST_F(RomMap, FullListsHaveNoEndMark) {
  // Both lists are filled to 100 entries, so the firmware writes no end mark, and the driver's
  // counts must still stop at 100.
  board.flash.privateRegions.assign(100, {0xFFFF0000, 0x1000});
  board.flash.protectRegions.assign(100, {0x05, 0xFFFC0000, 0x1000});
  Open();
  ASSERT_TRUE(SMI_GetPlatformRomMap());
  UINT32 privateCount = 0, protectCount = 0;
  // Null list pointers ask for the counts only.
  ASSERT_TRUE(GetPlatformRomMapCopy(&privateCount, nullptr, &protectCount, nullptr));
  EXPECT_EQ(privateCount, 100u);
  EXPECT_EQ(protectCount, 100u);
}

TEST_F(RomMap, RefusedMapFailsWithTheStatusText) {
  Open();
  // The next 12h answer carries status 22h instead of success.
  handler().ScriptStatuses(0x12, {0x22});
  EXPECT_FALSE(SMI_GetPlatformRomMap());
  EXPECT_TRUE(ConsoleHas("Unknown platform ROM map.\r\n")) << Console();
  EXPECT_TRUE(ConsoleHas("<=== Zenti_12h (BIOS return not success)"));
  // Preset to 7 so the zero below shows that the refused map left the copy empty, while the call
  // itself still succeeds.
  UINT32 privateCount = 7;
  ASSERT_TRUE(GetPlatformRomMapCopy(&privateCount, nullptr, nullptr, nullptr));
  EXPECT_EQ(privateCount, 0u);
}

TEST_F(RomMap, QueryTables) {
  Open();
  ASSERT_TRUE(SMI_GetPlatformRomMap());
  ClearConsole();
  SetLogSetting(0, 0, 0);
  ShowPrivateRegionMap(nullptr, 0);
  ShowProtectionRegionMap(nullptr, 0);
  // End Addr is start plus size minus 1, so FFFF0000h + 2000h - 1 = FFFF1FFFh. Private rows show
  // type FEh, and a protection row's description follows its type: 06h is NV Storage and 10h is
  // OEM NVS.
  EXPECT_EQ(Console(),
            "                BIOS Private Region MAP\r\n"
            " Type |Start Addr| End Addr |   Size   |  Offset  | Description \r\n"
            "------+----------+----------+----------+----------+-------------\r\n"
            "  FEh | FFFF0000 | FFFF1FFF | 00002000 | 00030000 |Private Region\r\n"
            "  FEh | FFFC9000 | FFFC9FFF | 00001000 | 00009000 |Private Region\r\n"
            "\r\n"
            "                BIOS Protection Region MAP\r\n"
            " Type |Start Addr| End Addr |   Size   |  Offset  | Description \r\n"
            "------+----------+----------+----------+----------+-------------\r\n"
            "  06h | FFFC0000 | FFFC3FFF | 00004000 | 00000000 |   NV Storage\r\n"
            "  10h | FFFC8000 | FFFC8FFF | 00001000 | 00008000 |      OEM NVS\r\n"
            "  06h | FFFD0000 | FFFD07FF | 00000800 | 00010000 |   NV Storage\r\n"
            "\r\n");
}

// With [ForceFlash] UseBvdtRomMap the image's map is the map in use; type FEh
// entries are its private regions.
TEST_F(RomMap, ImageMapInUse) {
  Open();
  ASSERT_TRUE(SMI_GetPlatformRomMap());
  std::vector<uint8_t> image = {'$', 'Z', 'E', 'N', 'T', 'I',
                                0xFE, 0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x01, 0x00, 0,
                                0x06, 0x00, 0x00, 0xFC, 0xFF, 0x00, 0x20, 0x00, 0x00, 0,
                                0xFF};
  ASSERT_TRUE(LoadBvdtRegionMap(image.data(), static_cast<UINT32>(image.size())));
  EXPECT_EQ(CountProtectRegionsOfType(0x06), 2) << "the platform's map until chosen";
  // From here the image's map answers both GetRomMapInUse and CountProtectRegionsOfType, which
  // drops from 2 to 1 further down.
  IniSettings.ForceFlash.UseBvdtRomMap = 1;
  UINT32 privateCount = 0, protectCount = 0;
  PrivateRegionEntry *privateList = nullptr;
  ProtectRegionEntry *protectList = nullptr;
  // The image's FEh entry gives the one private region and its 06h entry the one protection
  // region. Both are copies freed with FreeMemory.
  ASSERT_TRUE(GetRomMapInUse(&privateCount, &privateList, &protectCount, &protectList));
  ASSERT_EQ(privateCount, 1u);
  ASSERT_EQ(protectCount, 1u);
  EXPECT_EQ(UINT32{privateList[0].Start}, 0xFFFE0000u);
  EXPECT_EQ(UINT32{privateList[0].Size}, 0x10000u);
  EXPECT_EQ(UINT32{protectList[0].Size}, 0x2000u);
  FreeMemory(&privateList);
  FreeMemory(&protectList);
  EXPECT_EQ(CountProtectRegionsOfType(0x06), 1);
  EXPECT_TRUE(ConsoleHas(" Private region #0 [FFFE0000] (00010000)\r\n"));
}

}  // namespace
