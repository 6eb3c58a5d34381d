// The EC in the shared flash (-extec:): the image against the EC region and,
// on vendor 7A73h, its version trailer judged by the firmware (45h); then the
// region's blocks written and every other block left alone. And -ecver:.
#include <gmock/gmock.h>

#include "image_builders/secure_capsule.h"
#include "update_body/update_fixture.h"

namespace update_body_test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// The whole shared flash is 0x200000 bytes, and the EC region 0x20000 to 0x3FFFF lies inside it,
// between the first descriptor entry and the one starting at 0x40000.
constexpr uint32_t kSharedRomSize = 0x200000;
constexpr uint32_t kEcRegionOffset = 0x20000;
constexpr uint32_t kEcRegionSize = 0x20000;
// Boards with this vendor ID send the bytes past the EC region to call 45h, and the image before
// them must match the region size exactly, as the TrailerVendorEc tests show.
constexpr uint16_t kTrailerVendor = 0x7A73;

class SharedFlashEc : public UpdateBodyTest {
 protected:
  // Every flash byte starts as Pattern(kSharedRomSize, 0x31) and is kept in shared, so each test
  // can compare Flash() against it and see exactly which bytes changed.
  SharedFlashEc() : shared(Pattern(kSharedRomSize, 0x31)) {
    board.flash.size = kSharedRomSize;
    board.flash.wholeRomMap = sim::DefaultWholeRomMap(kSharedRomSize);
    // Each entry reads as {type, offset, size}, and the entry at index 1 is the EC region;
    // SizeCase rows with ecRegion false erase it before the run.
    board.flash.descriptorMap = {{0x00, 0, 0x1000},
                                 {0x05, kEcRegionOffset, kEcRegionSize},
                                 {0x02, 0x40000, 0xC0000},
                                 {0x01, 0x100000, 0x100000}};
    board.flash.contents = shared;
  }
  // The flash as it was with these bytes at the start of the EC region.
  Bytes WithEc(const Bytes &ec) {
    Bytes expected = shared;
    // Example: a 0x10000-byte image replaces bytes 0x20000 to 0x2FFFF, and every other byte,
    // including the rest of the region, keeps the 0x31 pattern.
    std::copy(ec.begin(), ec.end(), expected.begin() + kEcRegionOffset);
    return expected;
  }
  // Puts the image on the disk, starts the simulation and runs with -extec:, returning Run's
  // result, which the size table expects to be true exactly when the update goes through.
  bool RunExtEc(const Bytes &file) {
    WriteImage("EC.BIN", file);
    Start();
    return Run({u"EC.BIN", u"-extec:EC.BIN"});
  }
  // The starting flash, kept unchanged, is compared against after refused runs to prove that
  // nothing was written.
  const Bytes shared;
};

TEST_F(SharedFlashEc, OnlyTheEcRegionIsWritten) {
  // The image is 0x10000 bytes, half the region, so WithEc also checks that the unused upper half
  // of the region is left alone.
  const Bytes ec = Pattern(0x10000, 0xEC);
  EXPECT_TRUE(RunExtEc(ec));
  EXPECT_TRUE(Flash() == WithEc(ec));
  // Each block of the image compared, written and verified.
  for (const sim::ZentiCall &call : handler().CallsTo(0x15)) {
    // 0xFFE00000 is 0x100000000 minus kSharedRomSize, so these two bounds are the image's span
    // within that range, and no call 15h may address a byte outside it.
    EXPECT_GE(call.in.edi, 0xFFE00000 + kEcRegionOffset);
    EXPECT_LT(call.in.edi, 0xFFE00000 + kEcRegionOffset + ec.size());
  }
  // One call 15h per block: the image size divided by kBlock, so no block is skipped or taken
  // twice.
  EXPECT_EQ(CountTaken(0x15), ec.size() / kBlock);
  // After the opening come 17h, hook points 03h (Before Write ROM) and 0Ah, 48h, hook point 00h
  // and finally 16h; no 45h appears for this vendor.
  EXPECT_EQ(TakenAroundRomAccess(), Then(RunOpening(), {Call(0x17), Hook(0x03), Hook(0x0A),
                                                        Call(0x48),  // secure platform? (no pause there)
                                                        Hook(0x00), Call(0x16)}));
  EXPECT_THAT(Console(), HasSubstr("Update EC completed."));
  ASSERT_EQ(live().completions.size(), 1u);
  // Writing only the EC region is reported with status 2, the one named Flash Partial.
  EXPECT_EQ(live().completions[0].status, 2) << "Flash Partial";
  EXPECT_EQ(CountTaken(0x45), 0u) << "only vendor 7A73h asks the firmware";
}

// One row of the size table: ecRegion false means the EC descriptor entry is erased before the
// run, and message is the console text expected on refusal.
struct SizeCase {
  const char *name;
  uint32_t fileSize;
  bool ecRegion;
  const char *message;  // nullptr: the update goes through
};
// Lets gtest print a failing row by its name instead of its raw bytes.
void PrintTo(const SizeCase &c, std::ostream *out) { *out << c.name; }

// Sizes print in hex in the messages: 512 appears as 0x200, and 0x30000 is compared with the
// region size 0x20000.
const SizeCase kSizes[] = {
    {"FillsTheRegion", kEcRegionSize, true, nullptr},
    {"TooSmall", 512, true, "Error: EC file size (0x200) is too small!\r\n"},
    {"LargerThanTheRegion", 0x30000, true,
     "Error: EC file size (0x30000) is larger than EC region size (0x20000)!\r\n"},
    {"TooSmallWithoutRegion", 512, false, "Error: EC file size (0x200) is too small!\r\n"},
    // Without an EC region the size tests are skipped, but there is nothing
    // the image could be written to.
    {"NoRegionToWrite", 0x10000, false, "\r                           Update EC failed!\r\n"},
};

// Inherits SharedFlashEc, so every row starts from the same flash contents and descriptor map.
class SharedFlashEcSize : public SharedFlashEc, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SharedFlashEcSize, CheckedAgainstTheRegion) {
  const SizeCase &c = GetParam();
  // Erasing index 1 removes the EC entry, and this has to happen before RunExtEc calls Start.
  if (!c.ecRegion) board.flash.descriptorMap.erase(board.flash.descriptorMap.begin() + 1);
  const Bytes ec = Pattern(c.fileSize, 0xEC);
  // Run must succeed exactly for the rows that have no message.
  EXPECT_EQ(RunExtEc(ec), c.message == nullptr);
  if (c.message == nullptr) {
    EXPECT_TRUE(Flash() == WithEc(ec));
    return;
  }
  EXPECT_THAT(Console(), HasSubstr(c.message));
  // On any refusal the flash still equals the snapshot and no call 15h was made, so the checks end
  // the run before any block is touched.
  EXPECT_TRUE(Flash() == shared);
  EXPECT_EQ(CountTaken(0x15), 0u);
}

// The last argument names each instance after its row, for example
// Table/SharedFlashEcSize.CheckedAgainstTheRegion/TooSmall.
INSTANTIATE_TEST_SUITE_P(Table, SharedFlashEcSize, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase> &info) { return info.param.name; });

class TrailerVendorEc : public SharedFlashEc {
 protected:
  TrailerVendorEc() {
    board.identity.vendorId = kTrailerVendor;
    // ExtEcUpdateErrorMessage3 is shown when a refusal carries extra value 3, and the plain key is
    // shown otherwise; the quotes around EC too old do not reach the console.
    WriteFile("platform.ini", "[UI]\nExtEcUpdateErrorMessage=EC update refused\nExtEcUpdateErrorMessage3=\"EC too old\"\n");
  }
  // The image fills the region exactly and the trailer is 256 bytes, so a joined file is 0x20100
  // bytes.
  const Bytes ec = Pattern(kEcRegionSize, 0xEC);
  const Bytes trailer = Pattern(256, 0x7E);
};

TEST_F(TrailerVendorEc, AnAcceptedTrailerIsSentAndNeverWritten) {
  EXPECT_TRUE(RunExtEc(Join(ec, trailer)));
  // Only the first 0x20000 bytes go to the flash; the trailer goes to the firmware but is not
  // written after the region.
  EXPECT_TRUE(Flash() == WithEc(ec)) << "the blocks after the region keep their bytes";
  ASSERT_EQ(live().conditionalData.received.size(), 1u);
  // One request whose first two fields are 6 and 0 and whose data is the 256 trailer bytes.
  EXPECT_EQ(live().conditionalData.received[0], (sim::ConditionalRequest{6, 0, trailer}));
  // Compared with the plain vendor, 45h comes right after 17h and before the first hook point, so
  // the trailer is judged before any write begins.
  EXPECT_EQ(TakenAroundRomAccess(),
            Then(RunOpening(), {Call(0x17), Call(0x45), Hook(0x03), Hook(0x0A),
                                Call(0x48),  // secure platform? (no pause there)
                                Hook(0x00), Call(0x16)}));
}

TEST_F(TrailerVendorEc, ARefusedTrailerShowsTheVersionAndTheMessage) {
  // pass false makes the firmware refuse the trailer, and extraValue 3 selects
  // ExtEcUpdateErrorMessage3 from platform.ini.
  board.conditionalData.pass = false;
  board.conditionalData.extraValue = 3;
  EXPECT_FALSE(RunExtEc(Join(ec, trailer)));
  // The current version line comes first, then the message chosen by the value.
  EXPECT_THAT(Console(), HasSubstr("Current EC Version: EC 1.00.00\r\nEC too old\r\n"));
  EXPECT_TRUE(Flash() == shared);
  EXPECT_EQ(CountTaken(0x15), 0u);
}

TEST_F(TrailerVendorEc, ARefusalWithoutValueShowsTheGeneralMessage) {
  board.conditionalData.pass = false;
  EXPECT_FALSE(RunExtEc(Join(ec, trailer)));
  // With no extra value set, the refusal falls back to ExtEcUpdateErrorMessage.
  EXPECT_THAT(Console(), HasSubstr("Current EC Version: EC 1.00.00\r\nEC update refused\r\n"));
  EXPECT_EQ(CountTaken(0x15), 0u);
}

TEST_F(TrailerVendorEc, AFirmwareWithout45hLetsTheImagePass) {
  // With 45h unsupported, the trailer check is passed over and the image is written as usual.
  board.conditionalData.supported = false;
  EXPECT_TRUE(RunExtEc(Join(ec, trailer)));
  EXPECT_TRUE(Flash() == WithEc(ec));
}

TEST_F(TrailerVendorEc, TheEcSizeMustMatchTheRegion) {
  // Without a trailer the file is 0x20000 bytes; taking 256 off for the trailer leaves 0x1FF00,
  // which does not match the region, so the file is refused before 45h.
  EXPECT_FALSE(RunExtEc(ec));
  EXPECT_THAT(Console(), HasSubstr("Error: Input EC data size (0x1FF00) is not match EC region size (0x20000)!\r\n"));
  EXPECT_EQ(CountTaken(0x45), 0u);
  EXPECT_TRUE(Flash() == shared);
}

TEST_F(TrailerVendorEc, AFileShorterThanItsTrailerIsRefused) {
  // 100 bytes (0x64) is fewer than the 256-byte trailer, so the too-small error comes before 45h
  // and before any block is written.
  EXPECT_FALSE(RunExtEc(Pattern(100, 0x7E)));
  EXPECT_THAT(Console(), HasSubstr("Error: EC file size (0x64) is too small!\r\n"));
  EXPECT_EQ(CountTaken(0x45), 0u);
  EXPECT_EQ(CountTaken(0x15), 0u);
}

// -ecver: the version data is the last 256 bytes of the EC image: of the EC
// slot when the file is a driver file that carries one.
class EcVersionQuery : public shell_run_test::ShellRunTest {
 protected:
  // Returns the first request's data, or an empty vector when nothing reached the firmware, so the
  // tests compare against empty instead of indexing an empty list.
  std::vector<uint8_t> Sent() {
    return live().conditionalData.received.empty() ? std::vector<uint8_t>{} : live().conditionalData.received[0].data;
  }
};

TEST_F(EcVersionQuery, FromTheEcSlotOfADriverFile) {
  const Bytes ec = update_body_test::Pattern(0x8000, 0xEC);
  // A driver file with a 0x8000-byte EC slot, of which only the last 256 bytes should be sent.
  const Bytes file = image_builders::SecureCapsuleBuilder().withDriver().ec(ec).build();
  WriteFile("EC.CAP", std::string(file.begin(), file.end()));
  board.conditionalData.ecVersion = "EC 2.10";
  Start();
  EXPECT_TRUE(Run({u"-ecver:EC.CAP"}));
  // Slice(ec, 0x7F00, 256) is the tail of the EC slot, not the tail of the whole file.
  EXPECT_EQ(Sent(), Slice(ec, ec.size() - 256, 256));
  EXPECT_THAT(Console(), HasSubstr("Current EC Version: EC 2.10\r\n"));
}

TEST_F(EcVersionQuery, AShortFileIsSentWhole) {
  // Four bytes is shorter than 256, so the whole file becomes the version data.
  WriteFile("EC.BIN", "tiny");
  Start();
  EXPECT_TRUE(Run({u"-ecver:EC.BIN"}));
  EXPECT_EQ(Sent(), (Bytes{'t', 'i', 'n', 'y'}));
}

TEST_F(EcVersionQuery, ASlotLongerThanTheFileIsRefused) {
  // The slot's size field claims 0x2000 bytes while only 0x1000 are stored, so the file fails to
  // load and 45h is never called.
  const Bytes file = image_builders::SecureCapsuleBuilder()
                         .withDriver()
                         .ec(Bytes(0x1000, 0xEC))
                         .dataSizeField(image_builders::SlotId::Ec, 0x2000)
                         .build();
  WriteFile("EC.CAP", std::string(file.begin(), file.end()));
  Start();
  Run({u"-ecver:EC.CAP"});
  EXPECT_THAT(Console(), HasSubstr("\r\nError: Load file (EC.CAP) failed!\r\n"));
  EXPECT_EQ(CountTaken(0x45), 0u);
}

TEST_F(EcVersionQuery, AFailedCheckSaysSo) {
  WriteFile("EC.BIN", std::string(0x400, 'x'));
  Start();
  // From here on every 45h answers status 03h.
  handler().SetStanding(0x45, sim::ScriptStep::Status(0x03));
  Run({u"-ecver:EC.BIN"});
  EXPECT_THAT(Console(), HasSubstr("Get EC version failed!\r\n"));
  // A failed query prints no version line at all.
  EXPECT_THAT(Console(), Not(HasSubstr("Current EC Version")));
}

}  // namespace
}  // namespace update_body_test
