// 32h: each ME sub-region kind with its function code, the native ME update
// with its progress poll, and the chunked transfer through the reserved
// memory.
#include <gmock/gmock.h>

#include <functional>

#include "channel_fixture.h"
#include "firmware/components/me_update.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint8_t k32h = 0x32;
// The 27 spaces placed between a console line's leading control characters and its text.
constexpr const char *kIndent = "                           ";

// Bytes depend on seed and position. The i / 253 term stops the pattern from repeating every 256
// bytes, so a chunk placed at the wrong offset no longer matches.
Bytes PatternedImage(uint32_t size, uint8_t seed) {
  Bytes image(size);
  for (uint32_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(seed + i * 31 + i / 253);
  return image;
}

// Builds an expected console line: head, the indent, the text, then the tail.
std::string Line(const char *head, const std::string &text, const char *tail) {
  return std::string(head) + kIndent + text + tail;
}

class MeUpdateTest : public ChannelTest {
 protected:
  // The 64-byte setting of the index-th 32h call.
  Bytes Setting(size_t index) { return handler().CallsTo(k32h).at(index).Request(0); }
};

// A row per ME sub-region: the update call, the function code expected at byte 8 of the setting,
// and the name shown in its console lines.
struct SubRegion {
  const char *name;
  // Wraps each update entry point so the rows can be called with the same signature, always
  // without the pause flag.
  std::function<BOOLEAN(const Bytes &)> update;
  uint8_t function;
  const char *lineName;
};
void PrintTo(const SubRegion &s, std::ostream *out) { *out << s.name; }

// Function codes run from 4 to 9. Only Retimer takes two extra values, which land as a 16-bit
// value at offset 48 and a byte at 50.
const SubRegion kSubRegions[] = {
    {"Ish", [](const Bytes &d) { return UpdateIsh(d.data(), static_cast<UINT32>(d.size()), FALSE); }, 4,
     "ISH (Integrated Sensor Hub)"},
    {"Pdt", [](const Bytes &d) { return UpdatePdt(d.data(), static_cast<UINT32>(d.size()), FALSE); }, 5,
     "PDT (Platform Descriptor Table)"},
    {"Iom", [](const Bytes &d) { return UpdateIom(d.data(), static_cast<UINT32>(d.size()), FALSE); }, 6,
     "IOM (I/O Manageability)"},
    {"Mgphy", [](const Bytes &d) { return UpdateMgphy(d.data(), static_cast<UINT32>(d.size()), FALSE); }, 7,
     "MGPHY (MG PHY)"},
    {"Tbt", [](const Bytes &d) { return UpdateTbt(d.data(), static_cast<UINT32>(d.size()), FALSE); }, 8,
     "TBT (Integrated Thunderbolt)"},
    {"Retimer",
     [](const Bytes &d) { return UpdateRetimer(d.data(), static_cast<UINT32>(d.size()), 0xBEEF, 0x5C, FALSE); }, 9,
     "Retimer"},
};

class SubRegionTest : public MeUpdateTest, public ::testing::WithParamInterface<SubRegion> {};

// The setting is 64 bytes: "$MEI", its own size 64, the function code, and the image size at
// offset 12. EDI stays zero for a one-call write, and no progress query follows.
TEST_P(SubRegionTest, IsWrittenOnceWithItsFunctionCode) {
  const SubRegion &s = GetParam();
  board.reservedMemory.source = sim::ReservedMemory::Source::None;  // one call with the whole image
  Open();
  const Bytes image = PatternedImage(0x3000, s.function);
  ASSERT_TRUE(s.update(image));
  ASSERT_EQ(handler().CountCalls(k32h), 1u);
  const Bytes setting = Setting(0);
  Bytes expected(64, 0);
  SetText(expected, 0, "$MEI");
  SetLe32(expected, 4, 64);
  expected[8] = s.function;
  SetLe32(expected, 12, 0x3000);
  if (s.function == 9) {
    SetLe16(expected, 48, 0xBEEF);
    expected[50] = 0x5C;
  }
  EXPECT_EQ(setting, expected);
  const sim::ZentiCall call = handler().CallsTo(k32h).at(0);
  EXPECT_EQ(call.in.edi, 0u);
  ASSERT_EQ(live().me.images.size(), 1u);
  EXPECT_EQ(live().me.images[0].function, s.function);
  EXPECT_EQ(live().me.images[0].data, image);
  EXPECT_EQ(live().me.queries, 0u) << "no progress poll";
  EXPECT_THAT(Console(), HasSubstr(Line("\r\n", std::string("Start ") + s.lineName + " Update", "\r\n")));
  EXPECT_THAT(Console(), HasSubstr(Line("\r", std::string("Update ") + s.lineName + " completed.", "\r\n\r\n")));
}

TEST_P(SubRegionTest, AFirmwareErrorCodeFailsIt) {
  const SubRegion &s = GetParam();
  // The board returns 0x2214 for this function. The console prints it in hex and in decimal, 8724.
  board.me.imageBiosStatus[s.function] = 0x2214;
  Open();
  EXPECT_FALSE(s.update(PatternedImage(0x100, 1)));
  // The failure summary is printed as "Update filed", which the assertion matches as it stands.
  EXPECT_THAT(Console(), HasSubstr("\r\nError: Update Intel native ME failed!\r\nBIOS return status code 0x2214 (8724).\r\n"));
  EXPECT_THAT(Console(), HasSubstr(Line("\r\n", std::string("Update ") + s.lineName + " failed!", "\r\n")));
  EXPECT_THAT(Console(), HasSubstr("(Update filed)"));
}

INSTANTIATE_TEST_SUITE_P(Table, SubRegionTest, ::testing::ValuesIn(kSubRegions),
                         [](const ::testing::TestParamInfo<SubRegion> &info) { return info.param.name; });

// Copied into the setting at bytes 16 to 31, with the first three fields little-endian, as the
// expected bytes below show.
const EFI_GUID kOemId = {0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}};

// The native update uses function 0 and carries the GUID. It is then polled with function-1
// queries until the board reports 100, here three queries. Intermediate percentages are printed
// with no line end and in order.
TEST_F(MeUpdateTest, NativeMeIsPolledToOneHundredPercent) {
  board.me.progress = {{10, 0}, {50, 0}, {100, 0}};
  Open();
  const Bytes image = PatternedImage(0x2000, 7);
  ASSERT_TRUE(UpdateNativeMe(image.data(), 0x2000, &kOemId, FALSE));
  EXPECT_EQ(live().me.queries, 3u);
  const Bytes setting = Setting(0);
  EXPECT_EQ(setting[8], 0);
  EXPECT_EQ(Bytes(setting.begin() + 16, setting.begin() + 32),
            (Bytes{0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x88, 0x77, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01}));
  // The percentage query: function 1, no data, ESI the placeholder.
  const sim::ZentiCall query = handler().CallsTo(k32h).at(1);
  EXPECT_EQ(Setting(1)[8], 1);
  EXPECT_EQ(Le32At(Setting(1), 12), 0u);
  EXPECT_EQ(query.in.esi, 0x2FFFFFFFu);
  EXPECT_EQ(query.in.edi, 0u);
  const std::string console = Console();
  EXPECT_THAT(console, HasSubstr(Line("\r\n", "Start Native ME Update", "\r\n")));
  EXPECT_THAT(console, HasSubstr(Line("\r", "Updating Native ME  10%", "")));
  EXPECT_THAT(console, HasSubstr(Line("\r", "Updating Native ME  50%", "")));
  EXPECT_THAT(console, HasSubstr(Line("\r", "Update Native ME completed.", "\r\n\r\n")));
  EXPECT_LT(console.find("ME  10%"), console.find("ME  50%"));
}

// Thirty answers of 40% and then 100% take 31 queries: the poll keeps waiting while the value does
// not change.
TEST_F(MeUpdateTest, AStalledProgressIsWaitedFor) {
  board.me.progress = std::vector<sim::MeProgressStep>(30, {40, 0});
  board.me.progress.push_back({100, 0});
  Open();
  const Bytes image = PatternedImage(0x100, 7);
  ASSERT_TRUE(UpdateNativeMe(image.data(), 0x100, &kOemId, FALSE));
  EXPECT_EQ(live().me.queries, 31u) << "the poll has no count limit";
}

// A query returning status 0x2001 (8193) ends the poll after two queries and fails the update. The
// run is told to continue with the BIOS.
TEST_F(MeUpdateTest, AFailingProgressFailsTheUpdate) {
  board.me.progress = {{30, 0}, {0, 0x2001}};
  Open();
  const Bytes image = PatternedImage(0x100, 7);
  EXPECT_FALSE(UpdateNativeMe(image.data(), 0x100, &kOemId, FALSE));
  EXPECT_EQ(live().me.queries, 2u);
  const std::string console = Console();
  EXPECT_THAT(console, HasSubstr("BIOS return status code 0x2001 (8193).\r\n"));
  EXPECT_THAT(console, HasSubstr(Line("\r\n", "Update Native ME failed!", "\r\n")));
  EXPECT_THAT(console, HasSubstr("Update failed, continue to update BIOS\r\n"));
  EXPECT_THAT(console, HasSubstr("<=== UpdateNativeMe (Update failed)"));
}

// A write failing with 03h is not retried and is never followed by a query. With the pause flag
// TRUE, the queued key answers "Press any key", and hook points 05h and 06h bracket that dialog.
TEST_F(MeUpdateTest, AFailedWriteAsksForNoProgressAndPausesWhenAsked) {
  Open();
  handler().SetStanding(k32h, sim::ScriptStep::Status(0x03));
  platform.Keys().PushText(u"x");
  const Bytes image = PatternedImage(0x100, 7);
  EXPECT_FALSE(UpdateNativeMe(image.data(), 0x100, NULL, TRUE));
  EXPECT_EQ(handler().CountCalls(k32h), 1u) << "a status other than EFh is not retried by TriggerSmi";
  EXPECT_THAT(Console(), HasSubstr(Line("\r\n", "Update Native ME failed!", "\r\nPress any key to continue...\r\n")));
  EXPECT_THAT(Console(), HasSubstr("<=== UpdateNativeMe (Update filed)"));
  EXPECT_EQ(live().hookPoints.received, (std::vector<uint32_t>{0x05, 0x06})) << "Before and After Dialog";
}

// With reserved memory, a 0x70000 image goes in three chunks, each chunk's length in EDI and the
// whole size in every setting. The board joins them into one image, and afterwards the buffer
// sizes are as InitialSmi set them, with no capsule buffer.
TEST_F(MeUpdateTest, ReservedMemorySendsTheImageInChunks) {
  Open();
  const Bytes image = PatternedImage(0x70000, 3);
  ASSERT_TRUE(SMI_WriteIntelNativeMe(image.data(), 0x70000, &kOemId));
  const auto calls = handler().CallsTo(k32h);
  ASSERT_EQ(calls.size(), 3u) << "more than twice the capsule buffer";
  uint32_t total = 0;
  for (const sim::ZentiCall &call : calls) {
    total += call.in.edi;
    EXPECT_EQ(Le32At(call.Request(0), 12), 0x70000u) << "the whole image's size in every chunk";
  }
  EXPECT_EQ(total, 0x70000u);
  EXPECT_EQ(calls[0].in.edi, calls[1].in.edi);
  ASSERT_EQ(live().me.images.size(), 1u);
  EXPECT_EQ(live().me.images[0].data, image);
  EXPECT_EQ(live().me.images[0].calls, 3u);
  uint32_t size1 = 0, size2 = 0, capsule = 0;
  GetSmiBufferSizes(&size1, &size2, &capsule);
  EXPECT_EQ(size2, 0x10000u) << "the reserved memory is divided as before";
  EXPECT_EQ(capsule, 0u);
}

// The first chunk is answered and the second fails with 30h. The transfer stops at two calls and
// still restores the buffer sizes.
TEST_F(MeUpdateTest, AnErrorOnTheSecondChunkStopsAtOnce) {
  Open();
  handler().Script(k32h, {sim::ScriptStep::Answer()});
  handler().SetStanding(k32h, sim::ScriptStep::Status(0x30));
  const Bytes image = PatternedImage(0x70000, 3);
  EXPECT_FALSE(SMI_WriteIntelNativeMe(image.data(), 0x70000, &kOemId));
  EXPECT_EQ(handler().CountCalls(k32h), 2u);
  EXPECT_THAT(Console(), HasSubstr("<=== Zenti_32hMulti (BIOS return not success)"));
  uint32_t size1 = 0, size2 = 0, capsule = 0;
  GetSmiBufferSizes(&size1, &size2, &capsule);
  EXPECT_EQ(size2, 0x10000u);
}

// The percentage query alone is one 32h call with ESI 0x2FFFFFFF, and it returns the board's 42.
TEST_F(MeUpdateTest, ThePercentageQueryIsOnePlainCallInReservedMemory) {
  board.me.progress = {{42, 0}};
  Open();
  UINT8 percentage = 0;
  ASSERT_TRUE(SMI_QueryUpdatePercentage(&percentage));
  EXPECT_EQ(percentage, 42);
  EXPECT_EQ(handler().CountCalls(k32h), 1u);
  EXPECT_EQ(handler().CallsTo(k32h).at(0).in.esi, 0x2FFFFFFFu);
}

TEST_F(MeUpdateTest, AnAnswerWithoutItsTagFails) {
  Open();
  // Overwrites the start of the answer at ECX with "$X", so its signature check fails.
  handler().SetAnswerHook(k32h, [](sim::ZentiCallContext &c) { c.Write(c.in().ecx, Bytes{'$', 'X'}); });
  UINT8 percentage = 0;
  EXPECT_FALSE(SMI_QueryUpdatePercentage(&percentage));
  EXPECT_THAT(Console(), HasSubstr("<=== FuncUpdateNativeMe (Output structure signature incorrect)"));
  EXPECT_THAT(Console(), HasSubstr("<=== SMI_QueryUpdatePercentage (failed)"));
}

// A nonzero DataSize with no data buffer, or no request at all, is refused before any SMI.
TEST_F(MeUpdateTest, RequestsWithoutTheirBuffersRaiseNoSmi) {
  Open();
  handler().ClearCalls();
  NativeMeRequest request = {};
  request.DataSize = 4;
  NativeMeResult result = {};
  EXPECT_FALSE(FuncUpdateNativeMe(&request, &result));
  EXPECT_FALSE(FuncUpdateNativeMe(nullptr, &result));
  MeSetting setting = {};
  setting.Structure.DataSize = 4;
  MeResult answer = {};
  EXPECT_FALSE(Zenti_32h(&setting, &answer));
  EXPECT_FALSE(Zenti_32hMulti(&setting, &answer));
  EXPECT_EQ(handler().Calls().size(), 0u);
  // The other three refused calls print their own messages, which are not asserted.
  EXPECT_THAT(Console(), HasSubstr("<=== FuncUpdateNativeMe (ME buffer must not be NULL)"));
}

}  // namespace
