// The pass-to-firmware tables: sections, keys and values of the recorded
// settings, in walker order, each table closed by "[55AA]".
#include <cstring>
#include <string>

#include "settings_test_support.h"

namespace {

std::string Table(UINT32 Index) {
  const CHAR8 *Block = GetIniConfigForBios() + Index * PASS_TO_BIOS_TABLE_SIZE;
  return std::string(Block, strnlen(Block, PASS_TO_BIOS_TABLE_SIZE));
}

class PassToBiosTest : public SettingsTest {};

TEST_F(PassToBiosTest, RecordedKeysInWalkerOrderWithTheTextsCapitals) {
  Load("[PreFlash]\n"
       "EraseDataType=0x10\n"
       "[Region]\n"
       "ec=1\n"
       "Bios=0\n"
       "GbE=\n"  // empty: missing, so not recorded
       "[forceflash]\n"
       "ALL=1\n"
       "BB_PEI=1\n"  // read, but not for the firmware
       "[PassToBios]\n"
       "ClearTXE=1\n");
  EXPECT_EQ(Table(0), "[PassToBios][forceflash][Region][Region][PreFlash][55AA]");
  EXPECT_EQ(Table(1), "[ClearTXE][ALL][Bios][ec][EraseDataType][55AA]");
  EXPECT_EQ(Table(2), "[1][1][0][1][0x10][55AA]");

  // A later load starts the tables again.
  Load("[Region]\nEC=1\n");
  EXPECT_EQ(Table(0), "[Region][55AA]");
  EXPECT_EQ(Table(1), "[EC][55AA]");
  EXPECT_EQ(Table(2), "[1][55AA]");
}

TEST_F(PassToBiosTest, AnEntryGoesInOnlyWhenAllThreeTablesKeepRoomForTheEnd) {
  // A table of 4096 bytes holds "[" text "]", then "[55AA]" and the NUL.
  const UINT32 Room = PASS_TO_BIOS_TABLE_SIZE - 1 - 6 - 2;
  struct Case {
    UINT32 Section, Key, Value;
    BOOLEAN Fits;
  };
  const Case Cases[] = {
      {1, 1, Room, TRUE}, {1, 1, Room + 1, FALSE}, {Room + 1, 1, 1, FALSE}, {1, Room + 1, 1, FALSE},
      {Room, Room, Room, TRUE},
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Section << " " << C.Key << " " << C.Value);
    const std::string Section(C.Section, 's'), Key(C.Key, 'k'), Value(C.Value, 'v');
    ClearIniRecordBuffers();
    EXPECT_EQ(AppendIniRecord(Section.c_str(), C.Section, Key.c_str(), C.Key, Value.c_str()), C.Fits);
    // A refused entry leaves no trace in any table: the next one is entry 0.
    if (!C.Fits) EXPECT_TRUE(AppendIniRecord("T", 1, "L", 1, ""));
    CloseIniRecordBuffers();
    EXPECT_EQ(Table(0), (C.Fits ? "[" + Section + "]" : std::string("[T]")) + "[55AA]");
    EXPECT_EQ(Table(1), (C.Fits ? "[" + Key + "]" : std::string("[L]")) + "[55AA]");
    EXPECT_EQ(Table(2), (C.Fits ? "[" + Value + "]" : std::string("[]")) + "[55AA]");
  }
}

TEST_F(PassToBiosTest, LongValuesFillTheValueTableWithoutBreakingIt) {
  // Six recorded [Region] keys of 1000 characters: four fit in 4096 bytes.
  const std::string Long(1000, '1');
  std::string Text = "[Region]\n";
  for (const char *Key : {"BIOS", "GbE", "ME", "DESC", "Platform_Data", "EC"}) Text += std::string(Key) + "=" + Long + "\n";
  Load(Text);
  EXPECT_EQ(Table(0), "[Region][Region][Region][Region][55AA]");
  EXPECT_EQ(Table(1), "[BIOS][GbE][ME][DESC][55AA]");
  std::string Values;
  for (int i = 0; i < 4; ++i) Values += "[" + Long + "]";
  EXPECT_EQ(Table(2), Values + "[55AA]");
}

}  // namespace
