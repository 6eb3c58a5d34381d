// Scripted key lists and the keys that reach the driver's key reads.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "key_input.h"
#include "sim/uefi/failure.h"

namespace {

using simtool::ParseKeyList;

bool Same(const EFI_INPUT_KEY &a, const EFI_INPUT_KEY &b) {
  return a.ScanCode == b.ScanCode && a.UnicodeChar == b.UnicodeChar;
}

TEST(KeyList, CharactersAndNames) {
  const auto keys = ParseKeyList("y,N,enter,esc,space,comma,up,left,f1,f10,1");
  const EFI_INPUT_KEY expected[] = {{0, u'y'}, {0, u'N'}, {0, 0x0D}, {0x17, 0},  {0, u' '}, {0, u','},
                                    {1, 0},    {4, 0},    {0x0B, 0}, {0x14, 0}, {0, u'1'}};
  ASSERT_EQ(keys.size(), std::size(expected));
  for (size_t i = 0; i < keys.size(); ++i) EXPECT_TRUE(Same(keys[i], expected[i])) << i;
  EXPECT_TRUE(ParseKeyList("").empty());
}

TEST(KeyList, RefusesUnknownNamesAndEmptyEntries) {
  for (const char *bad : {"yes", "y,,n", "f11", "f0", "enter,"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(ParseKeyList(bad), std::invalid_argument);
  }
}

// The feeder hands the scripted keys out first, then reports a read with
// none left as the simulated console does.
TEST(KeyFeeder, ScriptFirstThenTheConsolesReportWhenNoInputIsRead) {
  std::vector<std::string> failures;
  sim::SetFailureHandler([&](const std::string &message) { failures.push_back(message); });
  {
    sim::ConsoleIn keys;
    simtool::KeyFeeder feeder(keys, ParseKeyList("a,b"), /*useStandardInput=*/false, {});
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL *in = keys.Protocol();
    EFI_INPUT_KEY key{};
    ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
    EXPECT_EQ(key.UnicodeChar, u'a');
    ASSERT_EQ(in->ReadKeyStroke(in, &key), EFI_SUCCESS);
    EXPECT_EQ(key.UnicodeChar, u'b');
    EXPECT_EQ(in->ReadKeyStroke(in, &key), EFI_DEVICE_ERROR);
    EXPECT_EQ(failures.size(), 1u);
    EXPECT_EQ(feeder.KeysFromStandardInput(), 0u);
  }
  sim::SetFailureHandler({});
}

}  // namespace
