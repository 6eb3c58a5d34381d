// The ROM save of "-g": the file equals the flash, a failed read writes no
// file and keeps an old one, the ME-locked warning.
#include <gmock/gmock.h>
#include <filesystem>

#include "control/files/current_directory.h"
#include "base/memory_helpers.h"
#include "control/run/rom_save.h"
#include "engine_fixture.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using trevok_test::ReadHostFile;
using trevok_test::WriteHostFile;

// Converts the byte vector to a std::string so it can be compared with the string that
// ReadHostFile returns.
std::string Text(const Bytes &bytes) { return std::string(bytes.begin(), bytes.end()); }

// The file matches the flash byte for byte, and it is read with one 14h call per block. The save
// sends hook points 0x02 and then 0x09. The bar starts with a title and ends on 100% followed by
// "Completed". An unlocked flash prints no ME warning.
TEST_F(EngineTest, SavedFileEqualsTheFlash) {
  board.flash.contents = Image(0x21);
  Start();
  ASSERT_TRUE(SaveRomToFile(u"rom.bin"));
  EXPECT_TRUE(ReadHostFile(dir.Path() / "rom.bin") == Text(Image(0x21)));
  EXPECT_EQ(Calls(kRead), kBlocks);
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{0x02, 0x09}));
  const std::string console = Console();
  EXPECT_THAT(console, HasSubstr("\r\n                           Read Current ROM Start\r\n\r\n"));
  EXPECT_THAT(console, HasSubstr("\r                           Read Progress:   6% "));
  EXPECT_THAT(console, HasSubstr("\r                           Read Progress: 100% "
                                 "\r                           Read Progress: Completed\r\n\r\n"));
  EXPECT_THAT(console, Not(HasSubstr("ME is locked")));
}

TEST_F(EngineTest, AFailedReadWritesNoFile) {
  board.flash.faults.readStatuses[Block(9)] = std::deque<uint8_t>(12, 0x05);  // two reads of six tries
  Start();
  WriteHostFile(dir.Path() / "old.bin", "keep");
  // Both saves fail at block 9, whether or not the target file already exists. No new file appears
  // and the old one keeps its contents. Each attempt still sends its 0x02 and 0x09 hook points, so
  // two attempts leave four entries.
  EXPECT_FALSE(SaveRomToFile(u"new.bin"));
  EXPECT_FALSE(SaveRomToFile(u"old.bin"));
  EXPECT_EQ(ReadHostFile(dir.Path() / "new.bin"), std::nullopt);
  EXPECT_TRUE(ReadHostFile(dir.Path() / "old.bin") == "keep");
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{0x02, 0x09, 0x02, 0x09}));
  EXPECT_EQ(Count(Console(), "\r\nError:\r\n    Command -g failed. (ZENTI failed.)\r\n"), 2u);
}

// Blocks 4 and 5 refuse reads, yet the save still succeeds. The file keeps its full kRomSize
// length, and the bytes outside 4*kBlockSize..6*kBlockSize match the flash. The locked range is
// not checked, because the warning after "Completed" declares it invalid.
TEST_F(EngineTest, LockedMeRegionIsSavedWithAWarning) {
  board.flash.contents = Image(0x22);
  board.flash.faults.lockedMe = {{{Block(4), 2 * kBlockSize}}};
  Start();
  ASSERT_TRUE(SaveRomToFile(u"rom.bin"));
  const std::optional<std::string> saved = ReadHostFile(dir.Path() / "rom.bin");
  ASSERT_TRUE(saved.has_value());
  ASSERT_EQ(saved->size(), kRomSize);
  const std::string flash = Text(Image(0x22));
  EXPECT_EQ(saved->substr(0, 4 * kBlockSize), flash.substr(0, 4 * kBlockSize));
  EXPECT_EQ(saved->substr(6 * kBlockSize), flash.substr(6 * kBlockSize));
  EXPECT_THAT(Console(), HasSubstr("Read Progress: Completed\r\n\r\n"
                                   "Warning:\r\n    ME is locked. The ME region of the saved file is invalid.\r\n"));
}

// A name that begins with '\' is written at the root of the volume, not below
// the current directory: the check up front looks at that same file.
TEST_F(EngineTest, ARootedNameIsCheckedWhereItIsWritten) {
  board.flash.contents = Image(0x24);
  board.flash.faults.readStatuses[Block(9)] = std::deque<uint8_t>(12, 0x05);  // two reads of six tries
  Start();
  std::filesystem::create_directory(dir.Path() / "sub");
  WriteHostFile(dir.Path() / "old.bin", "keep");
  // From here on, relative names resolve under sub. A leading backslash takes the name back to
  // dir.Path(), which is the volume root.
  SetCurrentDirectory(u"fs0:\\sub");
  EXPECT_FALSE(SaveRomToFile(u"\\old.bin"));
  // Neither save may leave a file behind, either at the root or in sub.
  EXPECT_FALSE(SaveRomToFile(u"\\new.bin"));
  EXPECT_TRUE(ReadHostFile(dir.Path() / "old.bin") == "keep");
  EXPECT_EQ(ReadHostFile(dir.Path() / "new.bin"), std::nullopt);
  EXPECT_EQ(ReadHostFile(dir.Path() / "sub" / "new.bin"), std::nullopt);

  // The two failed saves above used up all twelve scripted statuses, so this third save reads
  // cleanly. It writes at the root, not in sub.
  ASSERT_TRUE(SaveRomToFile(u"\\old.bin"));
  EXPECT_TRUE(ReadHostFile(dir.Path() / "old.bin") == Text(Image(0x24)));
  EXPECT_EQ(ReadHostFile(dir.Path() / "sub" / "old.bin"), std::nullopt);
}

// Empty and null names are rejected with the same message. A write-protected volume fails the
// up-front check for both an existing name and a new one. Neither case issues a single 14h call or
// hook point, which shows the name is checked before the ROM is read.
TEST_F(EngineTest, NameIsCheckedBeforeTheRomIsRead) {
  Start();
  EXPECT_FALSE(SaveRomToFile(u""));
  EXPECT_FALSE(SaveRomToFile(nullptr));
  EXPECT_EQ(Count(Console(), "\r\nError: No filename input!\r\n"), 2u);

  WriteHostFile(dir.Path() / "old.bin", "keep");
  volume().Faults().writeProtected = true;
  EXPECT_FALSE(SaveRomToFile(u"old.bin"));
  EXPECT_FALSE(SaveRomToFile(u"new.bin"));
  EXPECT_THAT(Console(), HasSubstr("\r\nError:\r\n    Save ROM to file (old.bin) failed!\r\n"));
  EXPECT_THAT(Console(), HasSubstr("\r\nError:\r\n    Save ROM to file (new.bin) failed!\r\n"));
  EXPECT_TRUE(ReadHostFile(dir.Path() / "old.bin") == "keep");
  EXPECT_EQ(Calls(kRead), 0u);
  EXPECT_TRUE(live().hookPoints.received.empty());
}

// ReadWholeRom allocates the buffer it returns, and the caller releases it with FreeMemory. A null
// output pointer still gives TRUE.
TEST_F(EngineTest, WholeRomIntoABuffer) {
  board.flash.contents = Image(0x23);
  Start();
  VOID *rom = nullptr;
  UINT32 size = 0;
  ASSERT_TRUE(ReadWholeRom(&rom, &size));
  ASSERT_EQ(size, kRomSize);
  EXPECT_EQ(Bytes(static_cast<uint8_t *>(rom), static_cast<uint8_t *>(rom) + size), Image(0x23));
  FreeMemory(&rom);
  EXPECT_TRUE(ReadWholeRom(nullptr, &size));
}

}  // namespace
