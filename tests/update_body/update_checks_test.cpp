// The body's decisions before a BIOS route: what the input is (a secure
// capsule, an EC image alone, a BIOS region) and what the platform allows.
#include "control/options/region_options.h"
#include "image_builders/secure_capsule.h"
#include "module_state.h"
#include "update_fixture.h"

namespace update_body_test {
namespace {

using image_builders::SecureCapsuleBuilder;

TEST_F(UpdateBodyTest, ASecureCapsuleIsRefusedWhereTheSettingsForbidIt) {
  WriteFile("platform.ini", "[Others]\nDisableSecureCapsuleFlash=1\n");
  WriteImage("CAP.BIN", SecureCapsuleBuilder().withDriver().bios(newImage).build());
  Start();
  EXPECT_FALSE(Run({u"CAP.BIN"}));
  EXPECT_TRUE(Contains("Not allow to flash secure BIOS on current platform.\r\n\r\n")) << Console();
  EXPECT_EQ(CountTaken(0x1A), 0u);
  EXPECT_EQ(CountTaken(0x15), 0u);
}

TEST_F(UpdateBodyTest, AnOverriddenRefusalTextIsShown) {
  WriteFile("platform.ini",
            "[Others]\nDisableSecureCapsuleFlash=1\n[MessageStringTable]\nMessageStringA01=Plain images only.\n");
  WriteImage("CAP.BIN", SecureCapsuleBuilder().withDriver().bios(newImage).build());
  Start();
  EXPECT_FALSE(Run({u"CAP.BIN"}));
  EXPECT_TRUE(Contains("Plain images only.")) << Console();
  EXPECT_FALSE(Contains("Not allow to flash secure BIOS"));
}

TEST_F(UpdateBodyTest, TheBiosSlotOfACapsuleDecidesWhetherItIsARegionImage) {
  board.flash.descriptorMap = sim::DescriptorLayout(kRomSize);  // the BIOS region: all but the first 4 KiB
  const Bytes region = Pattern(kRomSize - 0x1000, 0x99);
  WriteImage("CAP.BIN", SecureCapsuleBuilder().withDriver().bios(region).build());
  Start();
  Run({u"CAP.BIN"});
  EXPECT_EQ(GetRegionSetting(), 0x01);
}

TEST_F(UpdateBodyTest, AnEcImageAloneIsReportedAsAnEcUpdate) {
  WriteImage("EC.BIN", Pattern(0x20000, 0xEC));
  Start();
  fe.PrepareShellRun(RunSetup({u"EC.BIN", u"-ec"}));
  fe.Functions().ShellFlashMain();
  // The EC route reports its type also when it could not write.
  EXPECT_EQ(fe.Functions().GetUpdateType(), UpdateTypeEc);
  EXPECT_EQ(CountTaken(0x1A), 0u);
  EXPECT_EQ(CountTaken(0x15), 0u);
  EXPECT_TRUE(Flash() == oldFlash);
}

}  // namespace
}  // namespace update_body_test
