// The vendor table answers for each vendor ID as the rules keyed on that ID
// always have, and each lookup follows its own vendor identity.
#include <string>

#include "channel_fixture.h"
#include "firmware/platform/vendor_rules.h"

namespace {

// The rules of a row that differ from the default row, by name.
std::string Differences(const VendorRules &r) {
  // Names are added in a fixed order, separated by single spaces, so each table row can be
  // compared as one exact string.
  std::string text;
  auto add = [&](bool on, const char *name) {
    if (on) text += text.empty() ? name : std::string(" ") + name;
  };
  add(r.PowerRules == PowerRuleKind::Quor, "QuorPower");
  add(r.PowerRules == PowerRuleKind::Kelmira, "KelmiraPower");
  add(r.CapsuleRunSkipsPowerCheck, "CapsuleRunSkipsPowerCheck");
  add(r.ShellRunChecksPassword, "ShellRunChecksPassword");
  add(r.PasswordRules == PasswordRuleKind::Quor, "QuorPassword");
  add(r.HoldsLastScreen, "HoldsLastScreen");
  add(r.TakesMultiSkuCapsules, "TakesMultiSkuCapsules");
  add(r.ImageCheckRules == ImageCheckRuleKind::Quor, "QuorImageChecks");
  add(r.EcLastActionFromCompletion, "EcLastActionFromCompletion");
  add(r.ProfileRegionHoldsFirmwareVolume, "ProfileRegionHoldsFirmwareVolume");
  add(r.EcImageHasVersionTrailer, "EcImageHasVersionTrailer");
  add(r.AlpAlwaysAllowed, "AlpAlwaysAllowed");
  add(r.OverrideTakesOemvOptions, "OverrideTakesOemvOptions");
  add(r.SecureFlashAllowsOemvOptions, "SecureFlashAllowsOemvOptions");
  return text;
}

struct VendorRuleCase {
  uint16_t vendor;
  const char *rules;
};

class VendorRulesTest : public ChannelTest, public ::testing::WithParamInterface<VendorRuleCase> {};

// Before 10h answers, both identities are the host bridge's subsystem vendor.
TEST_P(VendorRulesTest, RowOfEachVendor) {
  // Set before Open so the host bridge reports this vendor when it is read.
  board.pci.subsystemVendorId = GetParam().vendor;
  Open();
  ASSERT_TRUE(ReadSubsystemVendorId(nullptr));
  EXPECT_EQ(Differences(PlatformVendorRules()), GetParam().rules);
  // Before 10h answers, both getters return the very same rules object.
  EXPECT_EQ(&PciSubsystemVendorRules(), &PlatformVendorRules());
}

// 0x7A84 and an unknown ID both give the default row. Test names use the decimal ID, so 0x7A3D
// becomes Vendor31293.
INSTANTIATE_TEST_SUITE_P(
    Table, VendorRulesTest,
    ::testing::Values(VendorRuleCase{0x7A3D,
                                 "QuorPower CapsuleRunSkipsPowerCheck ShellRunChecksPassword QuorPassword "
                                 "HoldsLastScreen TakesMultiSkuCapsules QuorImageChecks"},
                      VendorRuleCase{0x7A4E, "KelmiraPower"},
                      VendorRuleCase{0x7A51, "EcLastActionFromCompletion ProfileRegionHoldsFirmwareVolume"},
                      VendorRuleCase{0x7A73, "EcImageHasVersionTrailer"},
                      VendorRuleCase{0x7A62, "AlpAlwaysAllowed OverrideTakesOemvOptions SecureFlashAllowsOemvOptions"},
                      VendorRuleCase{0x7A84, ""}, VendorRuleCase{0x1234, ""}),
    [](const auto &info) { return "Vendor" + std::to_string(info.param.vendor); });

// After 10h answers with 0x7A3D, the platform rules follow that vendor (Quor power, no ALP), while
// the PCI rules keep following the host bridge's 0x7A62.
TEST_F(ChannelTest, PlatformRulesFollowTheFirmwaresVendorAndPciRulesTheHostBridge) {
  board.pci.subsystemVendorId = 0x7A62;
  board.identity.vendorId = 0x7A3D;
  Open();
  ASSERT_TRUE(ReadSubsystemVendorId(nullptr));
  ASSERT_TRUE(SMI_IsSupport());
  EXPECT_EQ(PlatformVendorRules().PowerRules, PowerRuleKind::Quor);
  EXPECT_FALSE(PlatformVendorRules().AlpAlwaysAllowed);
  EXPECT_TRUE(PciSubsystemVendorRules().AlpAlwaysAllowed);
  EXPECT_EQ(PciSubsystemVendorRules().PowerRules, PowerRuleKind::Default);
}

}  // namespace
