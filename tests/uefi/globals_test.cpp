/*
 * UefiLibInitialize keeps the image handle and the system table in the globals, and takes the boot
 * and runtime services from that table.
 */
#include <gtest/gtest.h>

#include "uefi/globals.h"

TEST(UefiLibInitialize, TakesServicesFromTheSystemTable) {
  EFI_BOOT_SERVICES bs{};
  EFI_RUNTIME_SERVICES rt{};
  EFI_SYSTEM_TABLE st{};
  st.BootServices = &bs;
  st.RuntimeServices = &rt;
  int handle = 0;
  UefiLibInitialize(&handle, &st);
  EXPECT_EQ(gST, &st);
  EXPECT_EQ(gBS, &bs);
  EXPECT_EQ(gRT, &rt);
  EXPECT_EQ(gImageHandle, &handle);
}
