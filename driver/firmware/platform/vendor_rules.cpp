// The vendor-rule row of each vendor identity.
#include "firmware/platform/vendor_rules.h"

#include "firmware/platform/platform_status.h"

namespace {

// Returns the first row in kVendorRules, in table order, whose VendorId the predicate accepts;
// with no match it returns the default row.
const VendorRules &RowOfVendor(BOOLEAN (*IsVendor)(UINT16 VendorId)) {
  for (const VendorRules &Row : kVendorRules)
    if (IsVendor(Row.VendorId)) return Row;
  return kDefaultVendorRules;
}

}  // namespace

const VendorRules &PlatformVendorRules() { return RowOfVendor(IsPlatformVendor); }

const VendorRules &PciSubsystemVendorRules() { return RowOfVendor(IsPciSubsystemVendor); }
