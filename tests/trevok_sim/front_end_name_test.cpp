// The file the driver looks for as its front end, from argument 0.
#include <gtest/gtest.h>

#include "front_end_name.h"
#include "sim/uefi/utf.h"

namespace {

TEST(FrontEndName, IsTheNameAfterAnyVolumeAndFolderCutToItsFieldWithEfiUnlessItHoldsEfi) {
  struct Case {
    std::string argument0;
    std::string looksFor;
    std::string how;  // a part of the explanation; empty: none at all
  };
  const Case cases[] = {
      {"Flash.efi", "Flash.efi", ""},
      {"old.efi.bak", "old.efi.bak", ""},
      {"UP.EFI", "UP.EFI.efi", "it appends \".efi\" to a name without \".efi\" in lower case"},
      {"fs0:\\EFI\\Tools\\Flash.efi", "Flash.efi", "it takes the name after the first ':' and the last '\\'"},
      {"a:b:c", "b:c.efi", "after the first ':'"},
      // Cut first, so that a ".efi" beyond the field does not count.
      {std::string(simtool::kFrontEndNameChars - 2, 'a') + ".efi",
       std::string(simtool::kFrontEndNameChars - 2, 'a') + ".e.efi", "it cuts the name to 507 characters"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.argument0);
    const simtool::FrontEndFile file = simtool::DriverFrontEndFile(sim::Utf16(c.argument0));
    EXPECT_EQ(sim::Utf8(file.name), c.looksFor);
    if (c.how.empty())
      EXPECT_EQ(file.how, "");
    else
      EXPECT_NE(file.how.find(c.how), std::string::npos) << file.how;
  }
}

}  // namespace
