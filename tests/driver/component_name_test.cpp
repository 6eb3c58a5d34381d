// The driver's Component Name protocol, as found on its image handle.
#include <gtest/gtest.h>

#include <string>

#include "support/front_end.h"
#include "uefi/protocols/component_name.h"

namespace {

using trevok_test::FrontEnd;

class ComponentName : public testing::Test {
 protected:
  // Loads the driver and looks up Component Name on the returned image handle. The ASSERTs stop
  // the test before any call through a null name.
  void SetUp() override {
    sim::LoadResult load = fe.LoadDriver();
    ASSERT_EQ(load.status, EFI_SUCCESS);
    name = static_cast<EFI_COMPONENT_NAME_PROTOCOL *>(
        fe.Platform().Protocols().Find(load.handle, gEfiComponentNameProtocolGuid));
    ASSERT_NE(name, nullptr);
  }
  FrontEnd fe;
  EFI_COMPONENT_NAME_PROTOCOL *name = nullptr;
};

TEST_F(ComponentName, DriverNameByLanguage) {
  struct Case {
    const char *language;
    EFI_STATUS status;
  } cases[] = {
      {"eng", EFI_SUCCESS}, {"fra", EFI_UNSUPPORTED}, {"en", EFI_UNSUPPORTED}, {"en-US", EFI_UNSUPPORTED},
      {"ENG", EFI_UNSUPPORTED}, {"", EFI_UNSUPPORTED},
  };
  for (const Case &c : cases) {
    // Copied so that GetDriverName receives a writable CHAR8 buffer.
    std::string language = c.language;
    CHAR16 *driverName = nullptr;
    EXPECT_EQ(name->GetDriverName(name, language.data(), &driverName), c.status) << c.language;
    if (c.status == EFI_SUCCESS) {
      ASSERT_NE(driverName, nullptr);
      // The name returned is this version text.
      EXPECT_EQ(std::u16string(driverName), u"1.00.42.00");
    }
  }
}

TEST_F(ComponentName, NullArgumentsAreInvalid) {
  CHAR8 eng[] = "eng";
  CHAR16 *driverName = nullptr;
  EXPECT_EQ(name->GetDriverName(name, nullptr, &driverName), EFI_INVALID_PARAMETER);
  EXPECT_EQ(name->GetDriverName(name, eng, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F(ComponentName, ControllerNameIsAlwaysUnsupported) {
  CHAR8 eng[] = "eng";
  CHAR16 *controllerName = nullptr;
  int controller = 0;
  EXPECT_EQ(name->GetControllerName(name, &controller, nullptr, eng, &controllerName), EFI_UNSUPPORTED);
  // Even with every argument null the answer is EFI_UNSUPPORTED, not EFI_INVALID_PARAMETER, and
  // controllerName is never written.
  EXPECT_EQ(name->GetControllerName(name, nullptr, nullptr, nullptr, nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(controllerName, nullptr);
}

}  // namespace
