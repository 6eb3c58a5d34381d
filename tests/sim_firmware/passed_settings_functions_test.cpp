// 19h parameter words and 1Dh settings tables: what the firmware takes from
// the tool's records, what it answers, and which records it refuses.
#include "firmware_fixture.h"

namespace {

// Every parameter word list is exactly 100 bytes, and the answer test checks that nothing is
// written past them.
constexpr size_t kListSize = 100;
// Each settings table has its own 4096 bytes, and the three tables are laid end to end.
constexpr size_t kTableSize = 4096;

Bytes List(std::string_view text) {
  Bytes list(kListSize, 0);
  SetText(list, 0, text);
  return list;
}

// One case gives the list sent, the ECX sub-function, the expected AL status and the words the
// firmware records.
struct WordsCase {
  const char *what;
  Bytes list;
  uint32_t ecx;
  uint8_t status;
  std::vector<std::vector<std::string>> received;
};

TEST_F(FirmwareTest, ParameterWordsAreTakenUpToTheirEnd) {
  // A list is made of NUL-terminated words closed by a 0xFF byte, so "\0\xFF" is one empty word. A
  // list with no 0xFF, or with 0xFF before a word's NUL, gives 0x11 and records nothing;
  // sub-function 2 gives 0x03.
  const WordsCase cases[] = {
      {"no word", List(std::string("\0\xFF", 2)), 1, 0x00, {{""}}},
      {"two words", List(std::string("ECCMD\0MFG\0\xFF", 11)), 1, 0x00, {{"ECCMD", "MFG"}}},
      {"bytes after the end do not count", List(std::string("A\0\xFF" "B\0", 5)), 1, 0x00, {{"A"}}},
      {"no end in the list", Bytes(kListSize, 'A'), 1, 0x11, {}},
      {"a word cut by the end", List("AB\xFF"), 1, 0x11, {}},
      {"another sub-function", List(std::string("\0\xFF", 2)), 2, 0x03, {}},
  };
  for (const WordsCase &c : cases) {
    SCOPED_TRACE(c.what);
    // The expected words hold only this case's list, so each case starts a fresh board.
    Start();
    const uint32_t buffer = Buffer(c.list);
    EXPECT_EQ(Call(0x19, c.ecx, 0, buffer).al(), c.status);
    EXPECT_EQ(live().parameterWords.received, c.received);
    EXPECT_EQ(Memory(buffer, kListSize), c.list) << "no answer configured: the list is left as it came";
  }
}

struct AnswerCase {
  const char *what;
  std::vector<std::string> answer;
  std::string written;  // the answer's bytes; zero up to 100 after them
};

TEST_F(FirmwareTest, ParameterWordsAnswerOverwritesTheList) {
  // An answer is written as NUL-terminated words closed with 0xFF, then zeros to 100 bytes. In the
  // last case the 60 X's and NUL take 61 bytes; the 40 Y's, their NUL and the 0xFF would reach 103
  // bytes, so the Y word is dropped.
  const AnswerCase cases[] = {
      {"two words", {"OK", "GO"}, std::string("OK\0GO\0\xFF", 7)},
      {"no word", {}, std::string("\0\xFF", 2)},
      {"a word that leaves no room for the end is left out", {std::string(60, 'X'), std::string(40, 'Y')},
       std::string(60, 'X') + std::string("\0\xFF", 2)},
  };
  for (const AnswerCase &c : cases) {
    SCOPED_TRACE(c.what);
    board.parameterWords.answer = c.answer;
    Start();
    // The buffer spans 0x1000 bytes, so a write past the list would land in real memory; the four
    // 0xEE bytes at offset 100 catch it.
    const uint32_t buffer = Buffer(List(std::string("CUS01\0\xFF", 7)), 0x1000);
    platform.Memory().Write(buffer + kListSize, Bytes(4, 0xEE));
    EXPECT_EQ(Call(0x19, 1, 0, buffer).al(), 0x00);
    Bytes expected = List(c.written);
    expected.insert(expected.end(), 4, 0xEE);
    EXPECT_EQ(Memory(buffer, kListSize + 4), expected) << "100 bytes answered, none beyond";
    EXPECT_EQ(live().parameterWords.received, (std::vector<std::vector<std::string>>{{"CUS01"}}));
  }
}

// The three strings are the texts of the sections, keys and values tables; received is what the
// firmware records, including its flag.
struct TablesCase {
  const char *what;
  std::string sections, keys, values;
  uint8_t status;
  sim::SettingsTables received;
};

TEST_F(FirmwareTest, SettingsTablesAreRecordedEntryByEntry) {
  // Entries are bracketed texts and "[55AA]" ends a table. Unequal counts are still recorded but
  // answered 0x11. Stray text or an unclosed bracket stops recording at the last whole entry and
  // clears the flag, so "[A]x[55AA]" keeps "A". Empty texts with no closing entry are accepted
  // with the flag clear.
  const TablesCase cases[] = {
      {"three entries", "[PassToBios][ForceFlash][Region][55AA]", "[ClearTXE][ALL][BIOS][55AA]", "[1][1][0][55AA]",
       0x00, {{"PassToBios", "ForceFlash", "Region"}, {"ClearTXE", "ALL", "BIOS"}, {"1", "1", "0"}, true}},
      {"closed empty tables", "[55AA]", "[55AA]", "[55AA]", 0x00, {{}, {}, {}, true}},
      {"tables never closed", "", "", "", 0x00, {{}, {}, {}, false}},
      {"entries after the closing one do not count", "[A][55AA][B]", "[k][55AA]", "[v][55AA]", 0x00,
       {{"A"}, {"k"}, {"v"}, true}},
      {"unequal tables", "[A][B][55AA]", "[k][55AA]", "[v][55AA]", 0x11, {{"A", "B"}, {"k"}, {"v"}, true}},
      {"not an entry", "[A]x[55AA]", "[k][55AA]", "[v][55AA]", 0x11, {{"A"}, {"k"}, {"v"}, false}},
      {"an entry never closed", "[A", "[k][55AA]", "[v][55AA]", 0x11, {{}, {"k"}, {"v"}, false}},
  };
  for (const TablesCase &c : cases) {
    SCOPED_TRACE(c.what);
    Start();
    // The three tables one after the other, each padded with NUL to 4096
    // bytes, and the 12-byte record of their addresses.
    Bytes block(3 * kTableSize, 0);
    SetText(block, 0, c.sections);
    SetText(block, kTableSize, c.keys);
    SetText(block, 2 * kTableSize, c.values);
    const uint32_t tables = Buffer(block);
    Bytes addresses(12, 0);
    // The 12-byte record holds the three table addresses, 4096 apart, as little-endian 32-bit
    // values, and it is passed in ESI.
    for (size_t i = 0; i < 3; ++i) SetLe32(addresses, i * 4, tables + static_cast<uint32_t>(i * kTableSize));
    EXPECT_EQ(Call(0x1D, 0, Buffer(addresses)).al(), c.status);
    EXPECT_EQ(live().settingsReceived, (std::vector<sim::SettingsTables>{c.received}));
  }
}

TEST_F(FirmwareTest, SettingsTablesOutsideMemoryAreRefused) {
  Start();
  Bytes addresses(12, 0);
  const uint32_t tables = Buffer(Bytes(3 * kTableSize, 0));
  SetLe32(addresses, 0, tables);
  SetLe32(addresses, 4, 0xFFFFF800);  // runs past 4 GiB
  SetLe32(addresses, 8, tables);
  // One table whose 4096 bytes run past 4 GiB refuses the whole call with 0x03.
  EXPECT_EQ(Call(0x1D, 0, Buffer(addresses)).al(), 0x03);
  // An address record at 0xFFFFFFF8 has 12 bytes that cross 4 GiB, so the call is refused before
  // any table is read.
  EXPECT_EQ(Call(0x1D, 0, 0xFFFFFFF8).al(), 0x03);
  EXPECT_TRUE(live().settingsReceived.empty());
}

}  // namespace
