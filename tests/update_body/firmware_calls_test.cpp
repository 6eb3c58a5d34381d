// The three small calls around a BIOS update (1Ah, 49h, 1Bh) and the
// capsule-mode block update, called directly once a run has opened the
// firmware channel and read the flash layout.
#include "control/command_line/command_table.h"
#include "control/config/ini_settings.h"
#include "control/options/region_options.h"
#include "firmware/update/block_update_routes.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/platform/factory_copy.h"
#include "firmware/platform/flash_complete.h"
#include "firmware/images/image_piece_check.h"
#include "firmware/platform/oem_odm_call.h"
#include "update_fixture.h"

namespace update_body_test {
namespace {

class FirmwareCalls : public UpdateBodyTest {
 protected:
  // A query run leaves the channel open and the block table built; it ends
  // before platform.ini is read, so retries come from "-rt:".
  void Open(std::u16string retries = u"-rt:5") {
    // Start comes first because the query run needs the simulated board in place.
    Start();
    ASSERT_TRUE(RunWithoutEnd({u"-pq", retries}));
    // Calls made by the query run are dropped, so each count in a test covers only the calls that
    // test makes.
    handler().ClearCalls();
  }
  // Addresses of the pieces the simulated image check received, in the order they arrived.
  std::vector<uint32_t> PieceAddresses() {
    std::vector<uint32_t> addresses;
    for (const sim::ImagePiece &piece : live().imageCheck.received) addresses.push_back(piece.address);
    return addresses;
  }
};

TEST_F(FirmwareCalls, ACustomCallTheFirmwareDoesNotKnowPassesAfterAllItsTries) {
  Open(u"-rt:3");
  handler().SetStanding(0x1A, sim::ScriptStep::Status(0xEF));
  EXPECT_TRUE(SMI_OemOdmCustom2(OEM_ODM_ACTION_BEGIN, OEM_ODM_STATUS_NONE));
  // With "-rt:3" the standing EFh status gives four 1Ah calls, the first try and three retries,
  // and the call still reports success.
  EXPECT_EQ(CountTaken(0x1A), 4u);
  const OemOdmCustomCode code = {2, 1};
  UINT8 status = 0;
  // The lower-level call returns FALSE and hands the EFh status back through its out parameter.
  EXPECT_FALSE(Zenti_1Ah(&code, &status));
  EXPECT_EQ(status, 0xEF);

  handler().SetStanding(0x1A, sim::ScriptStep::Status(0x03));
  // Status 03h, unlike EFh, makes the custom call fail.
  EXPECT_FALSE(SMI_OemOdmCustom2(OEM_ODM_ACTION_END, OEM_ODM_STATUS_FAILURE));
  handler().ClearFaults(0x1A);
  EXPECT_TRUE(SMI_OemOdmCustom2(OEM_ODM_ACTION_END, OEM_ODM_STATUS_SUCCESS));
  // CL action, CH status.
  EXPECT_EQ(live().oemOdmReports, (std::vector<sim::OemOdmReport>{{2, 1}}));
  // CL = 2 (END) and CH = 1 (SUCCESS) give 0102h in the low word of ECX, which matches the report
  // {2, 1}.
  EXPECT_EQ(handler().CallsTo(0x1A).back().in.ecx & 0xFFFF, 0x0102u);
}

TEST_F(FirmwareCalls, FactoryCopyRestore) {
  Open();
  EXPECT_TRUE(FuncZenti_49h());
  EXPECT_EQ(live().factoryCopy.restores, 1u);
  const Bytes request = handler().CallsTo(0x49).back().Request();
  // The 16-byte request is compared byte for byte; the byte after the four-character tag equals
  // the request length.
  EXPECT_EQ(request, (Bytes{'$', 'R', 'D', 'I', 16, 0, 0, 0, 0x04, 0xFE, 0, 0, 0, 0, 0, 0}));

  live().factoryCopy.typeRecognised = false;
  EXPECT_FALSE(FuncZenti_49h()) << "BIOS cannot recognize the new type";
  handler().SetStanding(0x49, sim::ScriptStep::Status(0xEF));
  EXPECT_FALSE(FuncZenti_49h());
  // Neither refusal counts as a restore, so the count stays at the one from the first call.
  EXPECT_EQ(live().factoryCopy.restores, 1u);
}

// One row of the 1Bh image-check table: how the simulated firmware behaves and which pieces it
// must receive.
struct PieceCase {
  const char *name;
  bool ecb;
  uint32_t ecSize;
  uint32_t piecesWanted;  // the firmware asks for pieces until it holds these
  uint8_t verdict;
  std::optional<uint8_t> standing;  // every call answered so instead
  bool accepted;
  std::vector<uint32_t> firstPieces;  // addresses of the first pieces received
  size_t piecesReceived;
};
// Gives gtest the case name instead of a byte dump.
void PrintTo(const PieceCase &c, std::ostream *out) { *out << c.name; }

// In RefusedWhenEveryPieceDrawsNextPiece, the firmware wants 1000 pieces, more than the ROM holds,
// so all kRomSize / 1000h pieces are sent and the image is still refused; in
// FirmwareWithoutTheCheckAccepts the standing EFh status makes the check pass with no piece sent.
const PieceCase kPieceCases[] = {
    {"AcceptedAtTheEleventhPiece", false, 0, 11, 0x00, {}, true, {kRomBase, kRomBase + 0x1000, kRomBase + 0x2000}, 11},
    {"EcPiecesFirstWithEcb", true, 0x1800, 3, 0x00, {}, true, {0x0000, kRomBase, kRomBase + 0x1000}, 3},
    {"EcIgnoredWithoutEcb", false, 0x2000, 2, 0x00, {}, true, {kRomBase, kRomBase + 0x1000}, 2},
    {"RefusedWhenEveryPieceDrawsNextPiece", false, 0, 1000, 0x00, {}, false, {kRomBase}, kRomSize / 0x1000},
    {"RefusedByTheVerdict", false, 0, 2, 0x12, {}, false, {kRomBase, kRomBase + 0x1000}, 2},
    {"FirmwareWithoutTheCheckAccepts", false, 0, 1, 0x00, 0xEF, true, {}, 0},
};

class ImagePieces : public FirmwareCalls, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(ImagePieces, Table) {
  const PieceCase &c = GetParam();
  // These are set on the board before Open starts the run.
  board.imageCheck.piecesWanted = c.piecesWanted;
  board.imageCheck.verdict = c.verdict;
  Open(u"-rt:1");
  if (c.standing) handler().SetStanding(0x1B, sim::ScriptStep::Status(*c.standing));
  const Bytes ec = Pattern(c.ecSize, 0xEC);
  // The EC buffer is set in every case, and is empty when ecSize is 0.
  ASSERT_TRUE(SetEcDataBuffer(ec.data(), static_cast<UINT32>(ec.size())));
  if (c.ecb) SetCommandFlag(CMD_EC_WITH_BIOS, 1);

  // The BOOL result is compared as not-FALSE, so any nonzero value counts as accepted.
  EXPECT_EQ(SMI_SkipModelCheckVerify(newImage.data(), kRomSize) != FALSE, c.accepted);
  const std::vector<uint32_t> addresses = PieceAddresses();
  ASSERT_EQ(addresses.size(), c.piecesReceived);
  for (size_t i = 0; i < c.firstPieces.size(); ++i) EXPECT_EQ(addresses[i], c.firstPieces[i]) << i;
  // Every piece is 4 KiB and holds the bytes for its address.
  for (const sim::ImagePiece &piece : live().imageCheck.received) {
    ASSERT_EQ(piece.size, 0x1000u);
    // Addresses below kRomBase are taken from the EC buffer at the same offset, while ROM
    // addresses are taken from the image at address minus kRomBase.
    const Bytes &from = piece.address >= kRomBase ? newImage : ec;
    const size_t at = piece.address >= kRomBase ? piece.address - kRomBase : piece.address;
    EXPECT_TRUE(piece.data == Slice(from, at, 0x1000)) << std::hex << piece.address;
  }
  // A piece the firmware asks past is sent with all its tries first.
  if (c.accepted && !c.standing) EXPECT_EQ(CountTaken(0x1B), (c.piecesReceived - 1) * 2 + 1);
}

// The case name becomes the name of the instantiated test.
INSTANTIATE_TEST_SUITE_P(Pieces, ImagePieces, ::testing::ValuesIn(kPieceCases),
                         [](const ::testing::TestParamInfo<PieceCase> &info) { return info.param.name; });

TEST_F(FirmwareCalls, CapsuleModeKeepsALockedMeRegion) {
  constexpr uint32_t kMeOffset = 0x10000;
  // A 2 MiB flash, with 1 MiB for the BIOS region at the top.
  board.flash.size = 0x200000;
  board.flash.wholeRomMap = sim::DefaultWholeRomMap(0x200000);
  board.flash.descriptorMap = sim::DescriptorLayout(0x200000);
  board.flash.contents = Pattern(0x200000, 0x23);
  // The locked range runs from offset 10000h for F0000h bytes, ending at the 1 MiB boundary, so it
  // covers the whole ME area below the BIOS region.
  board.flash.faults.lockedMe = {{{0xFFE00000 + kMeOffset, 0xF0000}}};
  Open();
  IniSettings.Region.BIOS = 1;
  IniSettings.Region.ME = 1;
  // BIOS and ME are both selected, so skipping ME is caused by the lock and not by the settings.
  SetRegionSetting();
  const Bytes image = Pattern(0x200000, 0x99);

  EXPECT_TRUE(EfiUpdate_via15h(image.data(), static_cast<UINT32>(image.size())));

  EXPECT_TRUE(Contains("*** Warning ***\r\n                           ME locked, skip update ME region\r\n"))
      << Console();
  Bytes expected = board.flash.contents;
  std::copy(image.begin() + 0x100000, image.end(), expected.begin() + 0x100000);  // the BIOS region only
  EXPECT_TRUE(sim::FlashImage(live().flash) == expected);
  // Begin {1, 0}, then end with success {2, 1}.
  EXPECT_EQ(live().oemOdmReports, (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  std::vector<TakenCall> calls;
  // Block calls 14h and 15h are filtered out, leaving only the ordering of the custom calls and
  // hook points.
  for (const TakenCall &call : Taken())
    if (call.function != 0x14 && call.function != 0x15) calls.push_back(call);
  EXPECT_EQ(calls, (std::vector<TakenCall>{Call(0x1A), Call(0x17), Hook(0x02), Hook(0x09), Hook(0x03), Hook(0x0A),
                                           Call(0x1A)}));
}

// The firmware hears how a capsule-mode write ended; a refused announcement
// ends the route before any hook point or block write.
TEST_F(FirmwareCalls, CapsuleModeReportsItsOutcome) {
  // A write fault at flash offset 20000h makes the first capsule run fail partway through.
  board.flash.faults.writeStatuses[kRomBase + 0x20000] = std::deque<uint8_t>(64, 0x03);
  Open();
  EXPECT_FALSE(EfiUpdate_via15h(newImage.data(), kRomSize));
  // The END report carries the failure status 2.
  EXPECT_EQ(live().oemOdmReports, (std::vector<sim::OemOdmReport>{{1, 0}, {2, 2}}));
  EXPECT_NE(GetCompleteStatus(), COMPLETE_STATUS_FLASH_ENTIRE);

  handler().ClearCalls();
  live().oemOdmReports.clear();
  // With 1Ah refused, the route stops before any block write (15h) or 1Fh call, and no report is
  // recorded.
  handler().SetStanding(0x1A, sim::ScriptStep::Status(0x03));
  EXPECT_FALSE(EfiUpdate_via15h(newImage.data(), kRomSize));
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_EQ(CountTaken(0x1F), 0u);
  EXPECT_TRUE(live().oemOdmReports.empty());

  handler().ClearFaults(0x1A);
  // Faults are cleared on the live flash, because the board was already copied when Open ran.
  live().flash.faults.writeStatuses.clear();
  EXPECT_TRUE(EfiUpdate_via15h(newImage.data(), kRomSize));
  EXPECT_EQ(live().oemOdmReports, (std::vector<sim::OemOdmReport>{{1, 0}, {2, 1}}));
  EXPECT_EQ(GetCompleteStatus(), COMPLETE_STATUS_FLASH_ENTIRE);
  EXPECT_TRUE(sim::FlashImage(live().flash) == newImage);
}

}  // namespace
}  // namespace update_body_test
