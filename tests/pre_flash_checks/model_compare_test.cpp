// The model-name comparison: the image's name against the board's, or the
// board's against the [Platform_Check] list (Flag 2).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "control/checks/model_check.h"
#include "control/checks/version_compare.h"
#include "control/config/ini_settings.h"
#include "firmware_channel/channel_fixture.h"

namespace {

struct ModelCase {
  const char *name;
  uint32_t flag;                   // [Platform_Check] Flag
  std::vector<std::string> list;   // PlatformName1..
  std::string board;
  std::string image;
  UINT8 result;
  // Expected CompareModelName output; -1 means no list entry was involved.
  INT32 index;
};
void PrintTo(const ModelCase &c, std::ostream *out) { *out << c.name; }

// 254 characters, the longest name the cases use.
const std::string kLong(254, 'M');

const ModelCase kCases[] = {
    {"Equal", 1, {}, "TRV-14", "TRV-14", MODEL_MATCH, -1},
    {"CaseDiffers", 1, {}, "TRV-14", "trv-14", MODEL_NOT_MATCH, -1},
    {"ImageIsAPrefix", 1, {}, "TRV-14", "TRV-1", MODEL_NOT_MATCH, -1},
    {"ImageIsLonger", 1, {}, "TRV-14", "TRV-14 ", MODEL_NOT_MATCH, -1},
    {"BothEmpty", 1, {}, "", "", MODEL_MATCH, -1},
    {"LongestNamesEqual", 3, {}, kLong, kLong, MODEL_MATCH, -1},
    {"LongestNamesDifferInTheLast", 1, {}, kLong, kLong.substr(0, 253) + "N", MODEL_NOT_MATCH, -1},
    {"ListMatchesThirdEntry", 2, {"A", "B", "TRV-14", "D"}, "TRV-14", "other", MODEL_MATCH, 2},
    {"ListSkipsEmptyEntries", 2, {"", "A", "", "TRV-14"}, "TRV-14", "TRV-14", MODEL_MATCH, 3},
    {"ListIgnoresTheImage", 2, {"A"}, "TRV-14", "TRV-14", MODEL_NO_LIST_MATCH, 0},
    {"ListCaseDiffers", 2, {"trv-14"}, "TRV-14", "TRV-14", MODEL_NO_LIST_MATCH, 0},
    {"ListNoMatchGivesLastNonEmpty", 2, {"A", "B", ""}, "TRV-14", "x", MODEL_NO_LIST_MATCH, 1},
    {"EmptyList", 2, {}, "TRV-14", "x", MODEL_NO_LIST_MATCH, -1},
    {"TwentiethEntry", 2, std::vector<std::string>(19, "x"), "TRV-14", "x", MODEL_NO_LIST_MATCH, 18},
};

class ModelName : public ChannelTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(ModelName, ComparesBoardAndImage) {
  const ModelCase &c = GetParam();
  IniSettings.Platform_Check.Flag = c.flag;
  // Entry n holds PlatformName(n+1).
  for (size_t n = 0; n < c.list.size(); ++n)
    std::strcpy(IniSettings.Platform_Check.PlatformName[n], c.list[n].c_str());
  // Preset to 99 so each case proves the function writes index, -1 included.
  INT32 index = 99;
  EXPECT_EQ(CompareModelName(c.board.c_str(), c.image.c_str(), &index), c.result);
  EXPECT_EQ(index, c.index);
}

TEST_F(ChannelTest, TwentiethListEntryCanMatch) {
  IniSettings.Platform_Check.Flag = 2;
  // With only index 19 set, the match there shows the search reaches the twentieth entry.
  std::strcpy(IniSettings.Platform_Check.PlatformName[19], "TRV-14");
  INT32 index = -1;
  EXPECT_EQ(CompareModelName("TRV-14", "", &index), MODEL_MATCH);
  EXPECT_EQ(index, 19);
}

INSTANTIATE_TEST_SUITE_P(Table, ModelName, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ModelCase> &info) { return info.param.name; });

}  // namespace
