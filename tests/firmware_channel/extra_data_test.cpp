// 41h and 42h: the records byte for byte, the size-index rule, the retries,
// the customize-data blocks, the progress report and the PFAT support query.
#include <gmock/gmock.h>

#include <functional>
#include <tuple>

#include "channel_fixture.h"
#include "firmware/components/customize_data.h"
#include "firmware/components/extra_data.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Function codes of the two extra-data calls, used to pick their calls out of the handler's log
// and to script their statuses.
constexpr uint8_t k41h = 0x41;
constexpr uint8_t k42h = 0x42;

class ExtraDataTest : public ChannelTest {
 protected:
  // The 42h blocks the firmware took: {flag, number, size}.
  std::vector<std::tuple<uint8_t, uint8_t, size_t>> Blocks() {
    std::vector<std::tuple<uint8_t, uint8_t, size_t>> out;
    for (const sim::ExtraDataBlock &b : live().extraData.blocks) out.emplace_back(b.flag, b.number, b.data.size());
    return out;
  }
};

// The long form is a 54-byte record, but the firmware is sent 42 bytes and reads that many. Its
// data goes by address in EDI, with ESI zero. Layout: signature at 0, record size at 4, type at 8,
// size index at 9, a 32-bit value at 10, and zeros after that.
TEST_F(ExtraDataTest, LongFormSendsFortyTwoBytesAndItsDataThroughEdi) {
  Open();
  Bytes data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  live().extraData.types.insert(0x30);
  // The reply fields chosen here must come back unchanged in the output record, so each one has a
  // distinct value.
  live().extraData.replies[0x30] = {.blockSizeIndex = 2, .dataSizeIndex = 0xFD, .dataSize = 0x1234, .flags = 0x2000,
                                    .returnCode = 0x1122334455667788ull};
  ExtraDataAnswer answer = {};
  ASSERT_TRUE(SMI_41h(0x30, 0xFF, 0xAABBCCDD, data.data(), 16, &answer));

  const sim::ZentiCall call = handler().CallsTo(k41h).at(0);
  EXPECT_EQ(call.in.esi, 0u);
  EXPECT_NE(call.in.edi, 0u);
  EXPECT_EQ(Memory(call.in.edi, 16), data) << "the data in buffer 2";
  Bytes sent = Memory(call.in.ecx, 42);
  // What went in, before the firmware answered over it: the first 42 bytes
  // of the long form (the driver-side pointer and size stay behind).
  Bytes expected(42, 0);
  SetText(expected, 0, "$EDI");
  SetLe32(expected, 4, 54);
  expected[8] = 0x30;
  expected[9] = 0xFF;
  SetLe32(expected, 10, 0xAABBCCDD);
  EXPECT_EQ(call.Request(1), expected) << "the firmware reads what the size field says";
  EXPECT_EQ(live().extraData.notices.at(0).recordSize, 54u);

  EXPECT_EQ(answer.Status, 0x00);
  EXPECT_EQ(std::string(answer.Output.Signature, 4), "$EDO");
  const ExtraDataOutput output = answer.Output;  // packed: compared by value
  EXPECT_EQ(int{output.BlockSizeIndex}, 2);
  EXPECT_EQ(int{output.DataSizeIndex}, 0xFD);
  EXPECT_EQ(uint32_t{output.DataSize}, 0x1234u);
  EXPECT_EQ(uint16_t{output.Flags}, 0x2000);
  EXPECT_EQ(uint64_t{output.qwReturnCode}, 0x1122334455667788ull);
}

// The short form is the same header with a size of 14 and no data. EDI stays zero, and the request
// holds exactly those 14 bytes.
TEST_F(ExtraDataTest, ShortFormSendsFourteenBytesAndNoData) {
  Open();
  ExtraDataOutput output = {};
  ASSERT_TRUE(FuncZenti_41h(0x05, 0xFF, 6, &output));
  const sim::ZentiCall call = handler().CallsTo(k41h).at(0);
  EXPECT_EQ(call.in.edi, 0u);
  Bytes expected(14, 0);
  SetText(expected, 0, "$EDI");
  SetLe32(expected, 4, 14);
  expected[8] = 0x05;
  expected[9] = 0xFF;
  SetLe32(expected, 10, 6);
  EXPECT_EQ(call.Request(0), expected);
  EXPECT_EQ(std::string(output.Signature, 4), "$EDO");
}

// Statuses 03h and 12h are both retried, and the third call succeeds, giving three calls. With a
// standing 03h, every try fails and the failure is traced through both callers.
TEST_F(ExtraDataTest, FortyOneRepeatsOnAnyStatusButSuccess) {
  Open();
  handler().ScriptStatuses(k41h, {0x03, 0x12, 0x00});
  EXPECT_TRUE(FuncZenti_41h(0x05, 0xFF, 6, nullptr));
  EXPECT_EQ(handler().CountCalls(k41h), 3u);

  handler().SetStanding(k41h, sim::ScriptStep::Status(0x03));
  handler().ClearCalls();
  ClearConsole();
  EXPECT_FALSE(FuncZenti_41h(0x05, 0xFF, 6, nullptr));
  EXPECT_EQ(handler().CountCalls(k41h), 6u) << "[Others] SMIErrorRetry 5: six tries";
  EXPECT_THAT(Console(), HasSubstr("ZENTI 41h failed. (0x3)\r\n===== 41h Alpha =====\r\n"));
  EXPECT_THAT(Console(), HasSubstr("<=== Zenti_41h_Old (BIOS return not success)"));
  EXPECT_THAT(Console(), HasSubstr("<=== FuncZenti_41h (ZENTI failed)"));
}

// Each refused call prints the NULL message once: three from Zenti_41h, two from Zenti_42h and one
// from SMI_WriteCustomizeData, which gives the count of six.
TEST_F(ExtraDataTest, NullBuffersRaiseNoSmi) {
  Open();
  handler().ClearCalls();
  ExtraDataInput input = {};
  ExtraDataAnswer answer = {};
  EXPECT_FALSE(Zenti_41h(nullptr, &answer, nullptr));
  EXPECT_FALSE(Zenti_41h(&input, nullptr, nullptr));
  input.DataSize = 4;  // with no data pointer
  EXPECT_FALSE(Zenti_41h(&input, &answer, nullptr));
  UINT8 status = 0;
  ExtraDataWriteRequest request = {0, 0, 4, 0};
  EXPECT_FALSE(Zenti_42h(&request, &status));
  EXPECT_FALSE(Zenti_42h(nullptr, &status));
  EXPECT_FALSE(SMI_WriteCustomizeData(nullptr, 4));
  EXPECT_EQ(handler().Calls().size(), 0u);
  EXPECT_EQ(CountInConsole("(Input buffer is NULL)"), 6u);
}

// Indexes 0 to 7 give 64 KiB shifted left by the index, so 2 gives 0x40000 and 7 gives 0x800000.
// Indexes 8, FCh and FEh give 0. FDh and FFh return the explicit size passed in, here 0x1234.
TEST(ExtraDataSizeIndex, SixtyFourKilobytesShiftedOrTheExplicitSize) {
  struct Row {
    uint8_t index;
    uint32_t expected;
  };
  const Row rows[] = {{0, 0x10000},  {1, 0x20000},  {2, 0x40000},  {7, 0x800000}, {8, 0},
                      {0xFC, 0},     {0xFD, 0x1234}, {0xFE, 0},    {0xFF, 0x1234}};
  for (const Row &r : rows) EXPECT_EQ(GetPhysicalSizeByIndex(r.index, 0x1234), r.expected) << int{r.index};
  // Flags 0x8000 and 0xA000 count as not supported, and 0x2000 does not.
  EXPECT_TRUE(IsDataTypeNotSupported(0x8000));
  EXPECT_TRUE(IsDataTypeNotSupported(0xA000));
  EXPECT_FALSE(IsDataTypeNotSupported(0x2000));
}

// ECX carries the flag in CL and the block number in CH, so flag EFh with block 7 reads 0x07EF.
// EDI holds the byte count and ESI the data's address.
TEST_F(ExtraDataTest, FortyTwoCarriesFlagBlockNumberSizeAndData) {
  Open();
  const Bytes data = {0xA1, 0xA2, 0xA3};
  ASSERT_TRUE(FuncZenti_42h(0xEF, data.data(), 3, 7));
  const sim::ZentiCall call = handler().CallsTo(k42h).at(0);
  EXPECT_EQ(call.in.ecx & 0xFFFF, 0x07EFu) << "CL flag, CH block number";
  EXPECT_EQ(call.in.edi, 3u);
  EXPECT_EQ(Memory(call.in.esi, 3), data);

  // Seven calls: the first 42h call above succeeded once, then the failing call made all six of
  // its tries.
  handler().SetStanding(k42h, sim::ScriptStep::Status(0x03));
  EXPECT_FALSE(FuncZenti_42h(0x00, data.data(), 3, 0));
  EXPECT_EQ(handler().CountCalls(k42h), 7u) << "one, then six tries";
}

// Up to 0x40000 bytes go as a single block numbered 0 with flag 00h. Anything larger goes in 64
// KiB blocks flagged EFh, and the last block is flagged 00h. So 0x40001 makes four full blocks
// plus a 1-byte block 4, and 0x50000 makes five full blocks.
TEST_F(ExtraDataTest, CustomizeDataUpTo256KilobytesIsOneBlock) {
  struct Row {
    const char *what;
    uint32_t size;
    std::vector<std::tuple<uint8_t, uint8_t, size_t>> blocks;
  };
  const std::vector<Row> rows = {
      {"small", 6, {{0x00, 0, 6}}},
      {"256 KiB", 0x40000, {{0x00, 0, 0x40000}}},
      {"one byte more", 0x40001,
       {{0xEF, 0, 0x10000}, {0xEF, 1, 0x10000}, {0xEF, 2, 0x10000}, {0xEF, 3, 0x10000}, {0x00, 4, 1}}},
      {"a multiple of 64 KiB", 0x50000,
       {{0xEF, 0, 0x10000}, {0xEF, 1, 0x10000}, {0xEF, 2, 0x10000}, {0xEF, 3, 0x10000}, {0x00, 4, 0x10000}}},
  };
  board.reservedMemory.source = sim::ReservedMemory::Source::None;  // page buffers grow as needed
  Open();
  for (const Row &r : rows) {
    SCOPED_TRACE(r.what);
    live().extraData.blocks.clear();
    Bytes data(r.size);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    // Each row first announces type 06h with its size through 41h, then writes the data. The board
    // collects the blocks under that type.
    ASSERT_TRUE(FuncZenti_41h(0x06, 0xFF, r.size, nullptr));
    ASSERT_TRUE(SMI_WriteCustomizeData(data.data(), r.size));
    EXPECT_EQ(Blocks(), r.blocks);
    EXPECT_EQ(live().extraData.customizeData.at(0x06), data) << "the blocks make up the data";
  }
}

TEST_F(ExtraDataTest, CustomizeDataBeyond256BlocksIsRefused) {
  Open();
  // 257 blocks would be needed, so the write is refused before any 42h call goes out.
  Bytes data(0x1000001);  // 256 blocks of 64 KiB and one byte
  EXPECT_FALSE(SMI_WriteCustomizeData(data.data(), static_cast<uint32_t>(data.size())));
  EXPECT_EQ(handler().CountCalls(k42h), 0u);
}

TEST_F(ExtraDataTest, AFailedBlockEndsTheWrite) {
  board.reservedMemory.source = sim::ReservedMemory::Source::None;
  Open();
  // Blocks 0 and 1 are answered, then the standing 03h fails block 2 on each of its six tries.
  // Blocks 3 and 4 are never sent.
  handler().Script(k42h, {sim::ScriptStep::Answer(), sim::ScriptStep::Answer()});
  handler().SetStanding(k42h, sim::ScriptStep::Status(0x03));
  Bytes data(0x50000);
  EXPECT_FALSE(SMI_WriteCustomizeData(data.data(), 0x50000));
  EXPECT_EQ(handler().CountCalls(k42h), 2u + 6u) << "blocks 0 and 1, then block 2 with its tries";
  EXPECT_THAT(Console(), HasSubstr("<=== SMI_WriteCustomizeData (Extra data write failed)"));
}

// SMI_PassUpdateProgress(3, 16) builds a 16-byte "$67I" record with its size at offset 4. The
// second argument, 16, goes at offset 8, and the first, 3, at offset 12. The board sees it as type
// 67h with value 0.
TEST_F(ExtraDataTest, ProgressRecordGoesWithTypeSixtySeven) {
  Open();
  ASSERT_TRUE(SMI_PassUpdateProgress(3, 16));
  const sim::ZentiCall call = handler().CallsTo(k41h).at(0);
  Bytes record(16, 0);
  SetText(record, 0, "$67I");
  SetLe32(record, 4, 16);
  SetLe32(record, 8, 16);
  SetLe32(record, 12, 3);
  EXPECT_EQ(Memory(call.in.edi, 16), record);
  EXPECT_EQ(live().extraData.notices.at(0).type, 0x67);
  EXPECT_EQ(live().extraData.notices.at(0).value, 0u);
  EXPECT_THAT(live().extraData.progress, ElementsAre(sim::UpdateProgressReport{3, 16}));
}

// Each row is a driver life of its own (each case starts as after a load):
// the switch that the first failure clears is a module global.
struct ProgressFailure {
  // Gives the parameter row its name in test output and in the generated test name.
  const char *name;
  // Changes the board or the handler after Open and before the first report, so that report fails
  // for one particular reason.
  std::function<void(sim::Board &, sim::ZentiHandler &)> bend;
  // The text expected in the parentheses of the SMI_PassUpdateProgress failure trace.
  const char *reason;
};
void PrintTo(const ProgressFailure &f, std::ostream *out) { *out << f.name; }

// One row per way the first report can fail: the board forgets type 67h, the reply carries flags
// 0x0001, every 41h call fails with 03h, or the answer's tag is overwritten.
const ProgressFailure kProgressFailures[] = {
    {"TypeNotKnown", [](sim::Board &b, sim::ZentiHandler &) { b.extraData.types.erase(0x67); },
     "Not support this data type"},
    {"OtherFlags", [](sim::Board &b, sim::ZentiHandler &) { b.extraData.replies[0x67].flags = 0x0001; },
     "Undefined error"},
    {"CallFails", [](sim::Board &, sim::ZentiHandler &h) { h.SetStanding(k41h, sim::ScriptStep::Status(3)); },
     "ZENTI failed"},
    {"WrongAnswerTag",
     [](sim::Board &, sim::ZentiHandler &h) {
       // Overwrites the first two bytes of the output record at ECX, so the answer's signature no
       // longer matches.
       h.SetAnswerHook(k41h, [](sim::ZentiCallContext &c) { c.Write(c.in().ecx, Bytes{'$', 'X'}); });
     },
     "Output buffer signature incorrect"},
};

class ProgressFailureTest : public ExtraDataTest, public ::testing::WithParamInterface<ProgressFailure> {};

// The first failure turns reporting off. The next two reports add no 41h calls and each prints the
// Ignore line, hence a count of two.
TEST_P(ProgressFailureTest, StopsEveryLaterReport) {
  Open();
  GetParam().bend(live(), handler());
  EXPECT_FALSE(SMI_PassUpdateProgress(0, 4));
  const size_t calls = handler().CountCalls(k41h);
  EXPECT_FALSE(SMI_PassUpdateProgress(1, 4));
  EXPECT_FALSE(SMI_PassUpdateProgress(2, 4));
  EXPECT_EQ(handler().CountCalls(k41h), calls) << "no report after the first failure";
  EXPECT_THAT(Console(), HasSubstr(std::string("<=== SMI_PassUpdateProgress (") + GetParam().reason + ")"));
  EXPECT_EQ(CountInConsole(" Ignore SMI_PassUpdateProgress\r\n"), 2u);
}

INSTANTIATE_TEST_SUITE_P(Table, ProgressFailureTest, ::testing::ValuesIn(kProgressFailures),
                         [](const ::testing::TestParamInfo<ProgressFailure> &info) { return info.param.name; });

// PFAT support is asked once with the short form, type 58h at byte 8 and EDI zero. The answer is
// kept, so the second call adds no 41h call but still prints the result line.
TEST_F(ExtraDataTest, PfatSupportIsAskedOnce) {
  Open();
  EXPECT_EQ(IsSupportPfat(), 0);
  EXPECT_EQ(IsSupportPfat(), 0);
  EXPECT_EQ(handler().CountCalls(k41h), 1u);
  const sim::ZentiCall call = handler().CallsTo(k41h).at(0);
  EXPECT_EQ(call.Request(0).at(8), 0x58);
  EXPECT_EQ(call.in.edi, 0u);
  EXPECT_THAT(Console(), HasSubstr("<=== SMI_IsSupportPfat (Not support this data type)"));
  EXPECT_EQ(CountInConsole(" PFAT [NOT Support]\r\n"), 2u);
}

TEST_F(ExtraDataTest, PfatSupportedWhenTheFirmwareKnowsTheType) {
  // The board knows the PFAT type, so both calls report 1 from the single query.
  board.extraData.pfatSupported = true;
  Open();
  EXPECT_EQ(IsSupportPfat(), 1);
  EXPECT_EQ(IsSupportPfat(), 1);
  EXPECT_EQ(handler().CountCalls(k41h), 1u);
  EXPECT_EQ(CountInConsole(" PFAT [Support]\r\n"), 2u);
}

// A standing EFh fails the one query after its six tries. The failure is kept too, so the second
// call raises nothing and returns 0.
TEST_F(ExtraDataTest, AFailedPfatQueryIsNotRepeated) {
  Open();
  handler().SetStanding(k41h, sim::ScriptStep::Status(0xEF));
  EXPECT_EQ(IsSupportPfat(), 0);
  EXPECT_EQ(IsSupportPfat(), 0);
  EXPECT_EQ(handler().CountCalls(k41h), 6u) << "one query with its tries";
  EXPECT_THAT(Console(), HasSubstr("<=== SMI_IsSupportPfat (41h not implement)"));
}

}  // namespace
