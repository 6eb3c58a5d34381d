// The banners and the usage text: what each row says, which rows a command
// filter lets through, and where the text pauses for a key.
#include <gmock/gmock.h>
#include <string>
#include <vector>

#include "control/output/banner.h"
#include "control/output/usage_text.h"
#include "driver_fixture.h"
#include "firmware/platform/platform_status.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "sim/firmware/simulated_firmware.h"

namespace command_line_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using UsageText = DriverFixture;

// The first word of each of the 48 rows, in display order.
const std::vector<std::string> kRowWords = {
    "Usage:", "Following", "-h", "-ab", "-ac", "-acb", "-di", "-e:Offset(Hex),Size(Hex),Address(Hex)", "-ecbp",
    "-ecp", "-ecver:EC_FILE", "-edt#@:\"VALUE\"", "-eob", "-extec:EC_FILE", "-extrfd", "-g", "-mc", "-n",
    "-nativeme:ME_FILE", "-oemid:GUID", "-pbi:Type(Hex)", "-pq", "-pr", "-priv", "-pi", "-pw", "-r",
    "-rt:TIMES,DELAY", "-s", "-u", "-vrt:TIMES", "Following", "-all", "-b", "-bios", "-dc", "-desc", "-fd",
    "-fe", "-fl", "-fm", "-fn", "-fp", "-ft:TYPE", "-fv", "-gbe", "-me", "-pdr"};

// Each row is printed as a CR, nine blanks, its text and CR LF.
std::vector<std::string> PrintedRowWords(const std::string &console) {
  std::vector<std::string> words;
  const std::string head = "\r         ";
  for (size_t at = console.find(head); at != std::string::npos; at = console.find(head, at + 1)) {
    size_t start = at + head.size();
    while (console.compare(start, 2, "\r\n") == 0) start += 2;  // heading rows begin with a line break
    const size_t end = console.find_first_of(" \r", start);
    words.push_back(console.substr(start, end - start));
  }
  return words;
}

const std::string kPause = "\r\n Press a key to continue";

TEST_F(UsageText, WithoutFilterEveryRowAndThreePauses) {
  // Counting from 4, each row is printed while the count stays below 24:
  // the 14-line -edt row, then -pbi: and -fe would pass it.
  platform_.Keys().PushText(u"abc");
  ShowUtilityUsage();
  const std::string console = Console();
  EXPECT_EQ(PrintedRowWords(console), kRowWords);
  EXPECT_EQ(platform_.Keys().KeysConsumed(), 3u);
  for (const char *row : {"-edt#@:", "-pbi:Type", "-fe "}) {
    EXPECT_THAT(console, HasSubstr(kPause + "\r         " + row)) << row;
  }
  size_t pauses = 0;
  for (size_t at = console.find(kPause); at != std::string::npos; at = console.find(kPause, at + 1)) ++pauses;
  EXPECT_EQ(pauses, 3u);
  EXPECT_EQ(console.substr(console.size() - 4), "\r\n\r\n");
}

TEST_F(UsageText, RowTextsAsWritten) {
  platform_.Keys().PushText(u"abc");
  ShowUtilityUsage();
  const std::string console = Console();
  for (const char *row : {
           "\r         Usage: KESTRO-S.exe filename [Option]\r\n",
           "\r         -dc               Disable comparsion in normal flash process.\r\n",
           "\r         -oemid:GUID       GUID format: XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.\r\n"
           "                           Ex: -oemid:12345678-1234-1234-1234-123456789ABC\r\n",
           "                                  -edtcdw:\"0x12345678\"\r\n",
           "\r         \r\nFollowing commands are valid in normal flash only.\r\n\r\n",
       })
    EXPECT_THAT(console, HasSubstr(row)) << row;
}

TEST_F(UsageText, FilterShowsOnlyAllowedRows) {
  struct Case {
    UINT32 groupCount;
    std::vector<UINT8> mask;
    std::vector<std::string> words;
    std::string pausedBefore;  // "" when the rows fit one screen
  } cases[] = {
      {7, {0, 0, 0, 0, 0, 0, 0x01}, {"-h"}, ""},
      // Group 2 is not below the count: -bios is hidden even with its bit set.
      // 4 + 14 (-edt) + 2 (-pbi:) + 1 + 1 + 1 = 23: the next row pauses.
      {2, {0x03, 0xFF, 0xFF}, {"-edt#@:\"VALUE\"", "-pbi:Type(Hex)", "-all", "-b", "-fn", "-ft:TYPE"}, "-ft:TYPE"},
      {8, {0, 0, 0, 0, 0, 0, 0, 0x06}, {"-r", "-s"}, ""},
  };
  for (const Case &c : cases) {
    platform_.Console().ClearTranscript();
    if (!c.pausedBefore.empty()) platform_.Keys().PushChar(u' ');
    std::vector<UINT8> mask = c.mask;
    mask.resize(16);
    PrintUsageTable(c.groupCount, mask.data());
    EXPECT_EQ(PrintedRowWords(Console()), c.words);
    if (c.pausedBefore.empty())
      EXPECT_THAT(Console(), Not(HasSubstr(kPause)));
    else
      EXPECT_THAT(Console(), HasSubstr(kPause + "\r         " + c.pausedBefore));
    EXPECT_EQ(platform_.Keys().KeysPending(), 0u);
  }
  // A group count of 0 filters nothing.
  platform_.Console().ClearTranscript();
  platform_.Keys().PushText(u"abc");
  const UINT8 none[16] = {};
  PrintUsageTable(0, none);
  EXPECT_EQ(PrintedRowWords(Console()), kRowWords);
}

TEST_F(UsageText, FilterFromThePlatformStatusAnswer) {
  // The firmware's 10h answer carries a filter that allows group 6 bit 0 only.
  sim::Board board;
  board.commandFilter = {true, 26, {0, 0, 0, 0, 0, 0, 0x01}, std::nullopt};
  sim::SimulatedFirmware firmware(platform_, board);
  ASSERT_TRUE(AllocateSmiBuffers());
  ASSERT_TRUE(InitialSmi());
  ASSERT_TRUE(FuncIsSupport());
  ASSERT_TRUE(IsCommandFilterPresent());
  platform_.Console().ClearTranscript();
  ShowUtilityUsage();
  EXPECT_EQ(PrintedRowWords(Console()), std::vector<std::string>{"-h"});
}

using Banner = DriverFixture;

TEST_F(Banner, Versions) {
  struct Case {
    void (*show)(UINT8);
    UINT8 withMinor;
    const char *version;
  } cases[] = {
      {ShowUtilityBanner, 0, " Version 2.06\r\n"},
      {ShowUtilityBanner, 1, " Version 2.06.00\r\n"},
      {ShowCapsuleUtilityBanner, 0, " Version 2.00.10\r\n"},
      {ShowCapsuleUtilityBanner, 1, " Version 2.00.10.00\r\n"},
  };
  for (const Case &c : cases) {
    platform_.Console().ClearTranscript();
    c.show(c.withMinor);
    const std::string console = Console();
    EXPECT_EQ(console.rfind("\r\n\r\n                Pelmor KESTRO", 0), 0u) << console;
    EXPECT_THAT(console, HasSubstr(c.version)) << console;
    EXPECT_EQ(console.substr(console.size() - 6), "\r\n\r\n\r\n");
  }
}

}  // namespace
}  // namespace command_line_test
