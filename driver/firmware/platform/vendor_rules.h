// The rules that differ by vendor: one row per vendor, one column per rule;
// a vendor without a row follows the default row. Most rules are keyed on the
// platform vendor (the firmware's 10h answer), the OEMV rules on the host
// bridge's PCI subsystem vendor.
#pragma once

#include "firmware/platform/platform_status.h"

// Which of the power check's rule sets runs.
enum class PowerRuleKind : UINT8 { Default, Quor, Kelmira };

// How the password check takes the password and treats a firmware it cannot ask.
enum class PasswordRuleKind : UINT8 {
  Default,  // "-pwd:"; a firmware without the function (EFh) lets the flash go on
  Quor,     // "-p="; any failure to ask stops the flash ("Error: Hardware dependency.")
};

// Which boxes and prompts the model-name and BIOS-version checks use.
enum class ImageCheckRuleKind : UINT8 {
  Default,
  Quor,  // own boxes and prompts; the firmware judges the version, always checked
};

struct VendorRules {
  UINT16 VendorId;
  // Keyed on the platform vendor (PlatformVendorRules):
  PowerRuleKind PowerRules;
  BOOLEAN CapsuleRunSkipsPowerCheck;
  BOOLEAN ShellRunChecksPassword;  // before the power check
  PasswordRuleKind PasswordRules;
  // A capsule run forced by "-forceit"/"-forcetype" without "-nopause" ends
  // at the tool's last screen.
  BOOLEAN HoldsLastScreen;
  BOOLEAN TakesMultiSkuCapsules;  // the input image may be a multi-SKU capsule
  ImageCheckRuleKind ImageCheckRules;
  // The EC's last block carries the flash-complete action (with [UpdateEC]
  // Action_20h and the common flash answer in force).
  BOOLEAN EcLastActionFromCompletion;
  // "-pbi:" of an OEM Data region: a firmware volume of a fixed kind, and the
  // password is asked for.
  BOOLEAN ProfileRegionHoldsFirmwareVolume;
  BOOLEAN EcImageHasVersionTrailer;  // the last 256 bytes, for the firmware's judgement
  // Keyed on the PCI subsystem vendor (PciSubsystemVendorRules):
  BOOLEAN AlpAlwaysAllowed;
  BOOLEAN OverrideTakesOemvOptions;      // -alp, -unvs from the override command
  BOOLEAN SecureFlashAllowsOemvOptions;  // -alp, -unvs pass the secure-flash limits
};

inline constexpr VendorRules kDefaultVendorRules = {};

inline constexpr VendorRules kVendorRules[] = {
    {.VendorId = VENDOR_ID_QUOR,
     .PowerRules = PowerRuleKind::Quor,
     .CapsuleRunSkipsPowerCheck = TRUE,
     .ShellRunChecksPassword = TRUE,
     .PasswordRules = PasswordRuleKind::Quor,
     .HoldsLastScreen = TRUE,
     .TakesMultiSkuCapsules = TRUE,
     .ImageCheckRules = ImageCheckRuleKind::Quor},
    {.VendorId = VENDOR_ID_KELMIRA, .PowerRules = PowerRuleKind::Kelmira},
    {.VendorId = VENDOR_ID_OEM_Z, .EcLastActionFromCompletion = TRUE, .ProfileRegionHoldsFirmwareVolume = TRUE},
    {.VendorId = VENDOR_ID_EC_TRAILER, .EcImageHasVersionTrailer = TRUE},
    {.VendorId = VENDOR_ID_OEMV,
     .AlpAlwaysAllowed = TRUE,
     .OverrideTakesOemvOptions = TRUE,
     .SecureFlashAllowsOemvOptions = TRUE},
};

// The row of the platform vendor (IsPlatformVendor), else the default row.
const VendorRules &PlatformVendorRules();
// The row of the host bridge's subsystem vendor (IsPciSubsystemVendor), else
// the default row.
const VendorRules &PciSubsystemVendorRules();
