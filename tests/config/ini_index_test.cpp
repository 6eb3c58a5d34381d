// Lookups through the text's index of '[' and '=' give the first match of a
// substring search of the whole text, also where a header or a key pattern
// stands inside another line, and after an edit in place moves them.
#include "settings_test_support.h"

namespace {

struct LookupCase {
  const char *Name;
  const char *Text;
  const char *Section;
  const char *Key;
  UINT32 Expected;  // 99: not found
};

const LookupCase kCases[] = {
    {"KeyInsideLongerKey", "[S]\nmykey=1\nkey=2\n", "S", "key", 1},
    {"FirstOfTwoSections", "[S]\na=1\n[S]\na=2\n", "S", "a", 1},
    {"KeyOnlyInSecondSection", "[S]\nb=1\n[T]\n[S]\na=2\n", "S", "a", 99},
    {"HeaderInsideValue", "[X]\nv=[s]\n[S]\na=3\n", "S", "a", 99},
    {"BodyEndsAtBracketInValue", "[S]\nv=x[y\na=4\n", "S", "a", 99},
    {"AnyCase", "[s]\nKEY=7\n", "S", "key", 7},
    {"RunOfEquals", "[S]\nk==5\n", "S", "k", 5},
    {"KeyBeforeHeaderIgnored", "a=6\n[S]\nb=1\n", "S", "a", 99},
    {"KeyAtTextEnd", "[S]\nb=1\na=8", "S", "a", 8},
    {"PatternCutByTextEnd", "[S]\nb=1\na", "S", "a", 99},
};

class IniIndexLookup : public SettingsTest, public testing::WithParamInterface<LookupCase> {};

TEST_P(IniIndexLookup, GivesTheFirstMatchOfTheText) {
  Load(GetParam().Text);
  EXPECT_EQ(GetIniDecimal(GetParam().Section, GetParam().Key, 99, 0), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, IniIndexLookup, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LookupCase> &Info) { return std::string(Info.param.Name); });

TEST_F(SettingsTest, EditInPlaceMovesTheIndex) {
  Load("[S]\na=bb\nc=1\n[T]\nd=xyz\n");
  ASSERT_EQ(GetIniDecimal("S", "c", 99, 0), 1u);
  // A shorter value written in place: its '[' now ends the section's body.
  ASSERT_TRUE(SetProfileString("S", "a", "["));
  EXPECT_EQ(GetIniDecimal("S", "c", 99, 0), 99u);
  EXPECT_EQ(GetIniDecimal("T", "e", 99, 0), 99u);
  // An '=' written in place ends a key pattern like any other.
  ASSERT_TRUE(SetProfileString("T", "d", "e=5"));
  EXPECT_EQ(GetIniDecimal("T", "e", 99, 0), 5u);
}

// The getters remember the last section's place; a shorter value moves the
// next section nearer, and the section read before the edit ends before it.
TEST_F(SettingsTest, ASectionReadBeforeAnEditEndsWhereTheEditMovedIt) {
  Load("[A]\nk=1111111111\n[B]\nm=2\nzzzzzzzzzz\n");
  ASSERT_EQ(GetIniDecimal("A", "k", 99, 0), 1111111111u);
  ASSERT_TRUE(SetProfileString("A", "k", "3"));
  EXPECT_EQ(GetIniDecimal("A", "k", 99, 0), 3u);
  EXPECT_EQ(GetIniDecimal("A", "m", 99, 0), 99u);
  EXPECT_EQ(GetIniDecimal("B", "m", 99, 0), 2u);
}

}  // namespace
