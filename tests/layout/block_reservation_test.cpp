// Which blocks a BIOS write keeps, on one small board: 256 KiB of 4 KiB blocks
// at FFFC0000h (block n at FFFC0000h + n * 1000h).
//   12h private:     FFFF0000h, 2000h           blocks 48-49
//   12h protection:  06h NV storage  0-3,  10h OEM NVS 8,  05h logo 16-17,
//                    0Fh password from 800h into block 32 to the end of 33,
//                    16h factory copy 56-57
//   1Eh whole map:   06h NV storage 0-5 (more than 12h lists), 16h 56-57
//   17h (region rows only): descriptor block 0, BIOS region blocks 32-63
#include <functional>

#include "control/command_line/argument_parser.h"
#include "control/options/region_options.h"
#include "firmware/layout/block_reservation.h"
#include "firmware/images/bvdt_region_map.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/platform_info.h"
#include "firmware/layout/region_selection.h"
#include "firmware/layout/rom_map.h"
#include "firmware/platform/whole_rom_map.h"
#include "layout_fixture.h"

namespace {

// The 256 KiB ROM ends at 4 GiB, so it starts at 100000000h - 40000h = FFFC0000h.
constexpr uint32_t kBase = 0xFFFC0000;
// Turns a block number into an address in 4 KiB steps, e.g. Block(48) = FFFC0000h + 30000h =
// FFFF0000h, the private region's start.
constexpr uint32_t Block(uint32_t n) { return kBase + n * 0x1000; }

// One case: its name, the options and settings it applies, and the blocks expected to stay
// protected, spelled as ProtectedBlocks() does (ascending ranges joined by commas). alpAllowed
// sets the board switch that "-alp" and the ALP key depend on: with the option but not the switch,
// "alp not allowed" keeps the plain set.
struct ReservationRow {
  const char *what;
  bool secureBoot;
  std::vector<std::u16string> options;
  std::function<void()> settings;  // changes to IniSettings
  const char *kept;
  bool alpAllowed = false;
  bool imageMap = false;  // an image region map is loaded: private block 9, type 04h block 10
};

class Reservation : public LayoutTest, public testing::WithParamInterface<ReservationRow> {
 protected:
  // Edits the simulated board, so the tests call it before Open(). The 0Fh region starts 800h into
  // block 32 and ends at Block(34), so blocks 32-33 are kept, since the block table keeps the
  // block a region starts in.
  void SetUpBoard(const ReservationRow &r) {
    board.flash.size = 0x40000;
    board.flash.privateRegions = {{Block(48), 0x2000}};
    board.flash.protectRegions = {{0x06, Block(0), 0x4000},
                                  {0x10, Block(8), 0x1000},
                                  {0x05, Block(16), 0x2000},
                                  {0x0F, Block(32) + 0x800, 0x1800},
                                  {0x16, Block(56), 0x2000}};
    // The whole map's 06h entry spans 6000h (blocks 0-5) where 12h lists 4000h (0-3); the plain
    // rows keep 0-5 with secure boot and 0-3 without.
    board.flash.wholeRomMap = {{0x06, Block(0), 0x6000}, {0x16, Block(56), 0x2000}};
    // Offsets within the flash, not addresses: 20000h is FFFE0000h, block 32, running to the top
    // of the ROM.
    board.flash.descriptorMap = {{0x00, 0, 0x1000}, {0x01, 0x20000, 0x20000}};
    // Without secure boot the SetupMode variable is deleted from the board's variables.
    if (!r.secureBoot) board.variables.Delete(sim::kEfiGlobalVariableGuid, u"SetupMode");
    sim::BiosSwitches switches;
    switches.allowAlpCommand = r.alpAllowed;
    board.identity.SetSwitches(switches);
  }

  // What the run set-up and a BIOS route do before the writes.
  void Reserve(const ReservationRow &r) {
    // The ROM-map and flash-part queries come before the options, as in a run; the flash-part step
    // builds the block table that the later steps mark.
    PlatformInfo info;
    ASSERT_TRUE(SMI_GetPlatformInfo(&info));
    ASSERT_TRUE(SMI_GetWholeRomMap(nullptr, nullptr));
    ASSERT_TRUE(SMI_GetPlatformRomMap());
    ASSERT_TRUE(SMI_GetFlashPartInfo());
    // Options are parsed after the maps are read and before the settings are applied; each must be
    // accepted.
    for (const std::u16string &option : r.options) ASSERT_TRUE(ProcessOneArgument(option.c_str()));
    if (r.settings) r.settings();
    if (r.imageMap) {
      // "$ZENTI" and two items {type, start, size, action}, then the end.
      std::vector<uint8_t> image(64, 0);
      // Six bytes at offset 8, without the terminating NUL, so the items follow at 14.
      const char tag[] = "$ZENTI";
      std::copy(tag, tag + 6, image.begin() + 8);
      const std::pair<uint8_t, uint32_t> items[] = {{0xFE, Block(9)}, {0x04, Block(10)}};
      size_t at = 14;
      // Each item is 10 bytes: the type, the start little-endian at +1..+4, the size little-endian
      // at +5..+8 and an action byte left 0. Block(9) = FFFC9000h goes in as 00 90 FC FF.
      for (const auto &[type, start] : items) {
        image[at] = type;
        for (int i = 0; i < 4; ++i) image[at + 1 + i] = static_cast<uint8_t>(start >> (8 * i));
        // With the byte at +5 left zero, the size bytes 00 10 00 00 read as 1000h.
        image[at + 6] = 0x10;  // size 1000h
        at += 10;
      }
      // The two items take bytes 14-33, so the end byte sits at 34.
      image[at] = 0xFF;
      ASSERT_TRUE(LoadBvdtRegionMap(image.data(), static_cast<UINT32>(image.size())));
    }
    // A selected region (as with "-bios") makes GetRegionSetting() nonzero; only then is the 17h
    // map fetched and the blocks outside the region kept, before the 13h step. In "bios region
    // unvs" that gives 0-31 from 17h plus 32-33, 48-49 and 56-57 from the other rules.
    SetRegionSetting();
    if (GetRegionSetting() != 0) {
      ASSERT_TRUE(SMI_GetExternalRegionMap(nullptr, 0));
      ASSERT_TRUE(SetReservedRegion_17h());
    }
    SetReservedBlock_13h();
  }
};

// Every row runs the same order (board, Open(), then the reservation steps) and compares the kept
// blocks.
TEST_P(Reservation, Row) {
  const ReservationRow &r = GetParam();
  SetUpBoard(r);
  Open();
  Reserve(r);
  EXPECT_EQ(ProtectedBlocks(), r.kept);
}

const auto Set = [](auto apply) { return std::function<void()>(apply); };

// Each row shows one rule: "-ft:10" frees only the 10h region, so block 8 drops out, while "-all"
// keeps just the private blocks 48-49.
INSTANTIATE_TEST_SUITE_P(
    Rules, Reservation,
    testing::Values(
        ReservationRow{"plain", true, {}, {}, "0-5,8,16-17,32-33,48-49,56-57"},
        ReservationRow{"plain without secure boot", false, {}, {}, "0-3,8,16-17,32-33,48-49,56-57"},
        ReservationRow{"alp allowed", false, {u"-alp"}, {}, "", true},
        ReservationRow{"alp allowed secure boot", true, {u"-alp"}, {}, "0-5", true},
        ReservationRow{"alp not allowed", false, {u"-alp"}, {}, "0-3,8,16-17,32-33,48-49,56-57"},
        ReservationRow{"ALP key allowed", false, {}, Set([] { IniSettings.ForceFlash.ALP = 1; }), "", true},
        ReservationRow{"ALP key not allowed", false, {}, Set([] { IniSettings.ForceFlash.ALP = 1; }),
                       "0-3,8,16-17,32-33,48-49,56-57"},
        ReservationRow{"all", false, {u"-all"}, {}, "48-49"},
        ReservationRow{"ALL key", false, {}, Set([] { IniSettings.ForceFlash.ALL = 1; }), "48-49"},
        ReservationRow{"protection region movement", true, {},
                       Set([] { IniSettings.Others.EnableProtectionRegionMovement = 1; }), "48-49"},
        ReservationRow{"private region movement", false, {},
                       Set([] { IniSettings.Others.EnablePrivateRegionMovement = 1; }), "0-3,8,16-17,32-33,56-57"},
        ReservationRow{"ft 10", false, {u"-ft:10"}, {}, "0-3,16-17,32-33,48-49,56-57"},
        ReservationRow{"ft 06 without secure boot", false, {u"-ft:06"}, {}, "8,16-17,32-33,48-49,56-57"},
        ReservationRow{"ft 06 secure boot keeps NV storage", true, {u"-ft:06"}, {}, "0-5,8,16-17,32-33,48-49,56-57"},
        ReservationRow{"fl", false, {u"-fl"}, {}, "0-3,8,32-33,48-49,56-57"},
        ReservationRow{"ForceFlash Type 05", false, {}, Set([] { IniSettings.ForceFlash.Type[0x05] = 1; }),
                       "0-3,8,32-33,48-49,56-57"},
        ReservationRow{"unvs", true, {u"-unvs"}, {}, "8,16-17,32-33,48-49,56-57"},
        ReservationRow{"UpdateNvStorage key", true, {},
                       Set([] { IniSettings.SecurityFlashFactoryUpdate.UpdateNvStorage = 1; }),
                       "8,16-17,32-33,48-49,56-57"},
        ReservationRow{"ufc", false, {u"-ufc"}, {}, "0-3,8,16-17,32-33,48-49"},
        ReservationRow{"UpdateFactoryCopy key", false, {},
                       Set([] { IniSettings.SecurityFlashFactoryUpdate.UpdateFactoryCopy = 1; }),
                       "0-3,8,16-17,32-33,48-49"},
        ReservationRow{"image map in use", false, {}, Set([] { IniSettings.ForceFlash.UseBvdtRomMap = 1; }),
                       "9-10", false, true},
        ReservationRow{"image map loaded but not chosen", false, {}, {}, "0-3,8,16-17,32-33,48-49,56-57", false,
                       true},
        // A region-only update: the NV-storage and factory-copy rules free
        // nothing outside the selected BIOS region (blocks 32-63).
        ReservationRow{"bios region unvs", true, {u"-bios", u"-unvs"}, {}, "0-33,48-49,56-57"},
        ReservationRow{"bios region ufc", false, {u"-bios", u"-ufc"}, {}, "0-33,48-49"}),
    RowName<ReservationRow>);

TEST_F(Reservation, LogTellsWhatWasKeptAndWhy) {
  // The row's kept string is unused here, since only the log is checked. With secure boot, "-unvs"
  // unprotects the whole map's 06h span, FFFC0000h for 6000h.
  ReservationRow r{"log", true, {u"-ft:10", u"-unvs"}, {}, ""};
  SetUpBoard(r);
  Open();
  Reserve(r);
  for (const char *line : {"Command -ft 10 OEM NVS\r\n", " Protect private region (FFFF0000 ~ FFFF1FFF)\r\n",
                           " Protection Region Map\r\n----------+-----+----------\r\n",
                           " Reserved | 06h | NV Storage\r\n", "   Skip   | 10h | OEM NVS\r\n",
                           " Reserved | 0Fh | Password\r\n", " Force update NV storage region\r\n",
                           " Unprotect [06h] 0xFFFC0000 size 0x00006000\r\n"})
    EXPECT_TRUE(ConsoleHas(line)) << line;
}

// Without a 16h entry in the whole map, "-ufc" frees nothing: blocks 56-57, from the 12h list,
// stay kept and the 1Eh step logs a count of 0.
TEST_F(Reservation, MissingWholeMapTypeChangesNothing) {
  ReservationRow r{"no factory copy in the whole map", false, {u"-ufc"}, {}, ""};
  SetUpBoard(r);
  // Replaced after SetUpBoard and before Open(), so the board opens with this map.
  board.flash.wholeRomMap = {{0x06, Block(0), 0x6000}};
  Open();
  Reserve(r);
  EXPECT_EQ(ProtectedBlocks(), "0-3,8,16-17,32-33,48-49,56-57");
  EXPECT_TRUE(ConsoleHas("<=== SetTypeReserve_1Eh (Region count of input type is 0)"));
}

}  // namespace
