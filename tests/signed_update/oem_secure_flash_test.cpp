// The NRX route on an OEM secure platform: the whole file through 4Ch in a
// signature pass and a flash pass, the refusals at either pass, and the FD
// through the block update where the firmware allows it or has no 4Ch.
#include <gmock/gmock.h>

#include "image_builders/nrx_file.h"
#include "update_body/update_fixture.h"

namespace update_body_test {
namespace {

using image_builders::NrxFile;
using ::testing::HasSubstr;

class OemSecureFlash : public UpdateBodyTest {
 protected:
  OemSecureFlash() : file(NrxFile{.fd = newImage}.build()) {
    board.oemSecureFlash.supported = true;
    WriteImage("BIOS.NRX", file);
  }
  // The passes taken after the probe.
  std::vector<uint8_t> Passes() {
    std::vector<uint8_t> passes;
    for (const sim::OemSecureCall &call : live().oemSecureFlash.calls)
      if (call.size != 0) passes.push_back(call.pass);
    return passes;
  }
  // The file is refused as malformed: no report to the firmware, no pass.
  void ExpectRefusedBeforeTheUpdate(const Bytes &bad) {
    WriteImage("BAD.NRX", bad);
    Start();
    EXPECT_FALSE(Run({u"BAD.NRX"}));
    EXPECT_THAT(Console(), HasSubstr("NRX image checksum fail!\r\n"));
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Passes(), std::vector<uint8_t>{});
    EXPECT_TRUE(Flash() == oldFlash);
  }
  const Bytes file;
};

TEST_F(OemSecureFlash, TheFirmwareChecksThenFlashesTheWholeFile) {
  board.oemSecureFlash.afterFlashAction = 2;  // Shutdown
  Start();
  EXPECT_TRUE(Run({u"BIOS.NRX"}));

  const std::vector<sim::OemSecureCall> &calls = live().oemSecureFlash.calls;
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].size, 0u) << "the probe";
  EXPECT_EQ(calls[1].pass, 1);
  EXPECT_EQ(calls[2].pass, 0);
  EXPECT_TRUE(calls[1].file == file);
  EXPECT_TRUE(calls[2].file == file);
  EXPECT_THAT(Console(), HasSubstr("Update will take several minutes. Please wait...\r\n"));
  EXPECT_THAT(Console(), HasSubstr("\r\n                        Flash complete!\r\n"));
  EXPECT_TRUE(Flash() == oldFlash) << "the firmware flashes, the tool writes nothing";
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 1, 0}}));  // Shutdown, AP Terminated
}

struct Refusal {
  const char *name;
  void (*set)(sim::Board &);
  std::vector<uint8_t> statuses;  // scripted 4Ch answers after the probe
  const char *message;
  std::vector<uint8_t> passes;
};
void PrintTo(const Refusal &c, std::ostream *out) { *out << c.name; }

const Refusal kRefusals[] = {
    {"SignaturePassFails", [](sim::Board &) {}, {0x03}, "Some error occur during calling secure flash interface.\r\n",
     {}},
    {"SignatureRefused", [](sim::Board &b) { b.oemSecureFlash.signatureValid = false; }, {},
     "ROM file digital signature failed authentication.\r\n", {1}},
    {"FlashPassFails", [](sim::Board &) {}, {0x00, 0x03}, "Some error occur during calling secure flash interface.\r\n",
     {1}},
    {"FlashNotDone", [](sim::Board &b) { b.oemSecureFlash.flashDone = false; }, {}, "Secure update failed!\r\n", {1, 0}},
};

class OemSecureRefusal : public OemSecureFlash, public ::testing::WithParamInterface<Refusal> {};

TEST_P(OemSecureRefusal, EndsTheRunAndReportsTheFailure) {
  const Refusal &c = GetParam();
  c.set(board);
  Start();
  if (!c.statuses.empty()) {
    std::vector<sim::ScriptStep> steps = {sim::ScriptStep::Answer()};  // the probe
    for (uint8_t status : c.statuses) steps.push_back(status == 0 ? sim::ScriptStep::Answer() : sim::ScriptStep::Status(status));
    handler().Script(0x4C, steps);
  }
  EXPECT_FALSE(Run({u"BIOS.NRX"}));

  EXPECT_THAT(Console(), HasSubstr(c.message));
  EXPECT_EQ(Passes(), c.passes);
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 2}}));
  EXPECT_EQ(live().completions, (std::vector<sim::CompletionRequest>{{0, 0, 0}}));
}

INSTANTIATE_TEST_SUITE_P(Table, OemSecureRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal> &info) { return info.param.name; });

TEST_F(OemSecureFlash, ARefusedSignatureThatAllowsTheFdRouteWritesTheFd) {
  board.oemSecureFlash.signatureValid = false;
  board.oemSecureFlash.allowFdRoute = true;
  Start();
  EXPECT_TRUE(Run({u"BIOS.NRX"}));

  EXPECT_EQ(Passes(), (std::vector<uint8_t>{1}));
  EXPECT_TRUE(Flash() == newImage);
  // Only the block update reports its end: the refused signature is not reported.
  EXPECT_EQ(Reports(), (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  EXPECT_EQ(live().completions[0].status, 1);  // Flash Entire
}

TEST_F(OemSecureFlash, WithoutTheFunctionTheFdGoesThroughTheBlockUpdate) {
  board.oemSecureFlash.supported = false;
  Start();
  EXPECT_TRUE(Run({u"BIOS.NRX"}));
  EXPECT_EQ(CountTaken(0x4C), 1u) << "the probe alone";
  EXPECT_TRUE(Flash() == newImage);
}

TEST_F(OemSecureFlash, APlainImageIsRefusedOnAnOemSecurePlatform) {
  WriteImage("BIOS.BIN", newImage);
  Start();
  EXPECT_FALSE(Run({u"BIOS.BIN"}));
  EXPECT_THAT(Console(), HasSubstr("It only supports to flash NRX BIOS on current platform.\r\nThe image to be updated is "
                                   "not a NRX BIOS.\r\n"));
  EXPECT_EQ(CountTaken(0x4C), 1u);
  EXPECT_EQ(CountTaken(0x15), 0u);
}

TEST_F(OemSecureFlash, AFileWithAWrongCrcIsRefusedBeforeTheUpdateBegins) {
  ExpectRefusedBeforeTheUpdate(NrxFile{.fd = newImage, .badFdChecksum = true}.build());
}

// A "$BIS" FD that is no whole number of 512 KiB moves back by the rest;
// here the rest is longer than the header and block before it, so the FD
// would start before the file.
TEST_F(OemSecureFlash, AFileWhoseFdWouldStartBeforeItIsRefusedBeforeTheUpdateBegins) {
  const Bytes fd(newImage.begin(), newImage.end() - 0x10);
  ExpectRefusedBeforeTheUpdate(NrxFile{.fd = fd, .bisLength = 0x10}.build());
}

}  // namespace
}  // namespace update_body_test
