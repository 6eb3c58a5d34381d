/*
 * Tests the simulated handle database behind the protocol boot services. Installing onto a null
 * handle creates a handle, and a handle holds one interface per GUID. Removing a handle's last
 * protocol removes the handle. Handle lookups return handles in creation order. Calls that return
 * a buffer allocate it from pool, so the caller must free it, and PoolBlocksInUse shows any leak.
 * Opens by driver are refused with EFI_UNSUPPORTED.
 */
#include "sim_fixture.h"
#include "uefi/protocols/loaded_image.h"
#include "uefi/protocols/simple_file_system.h"

namespace {

// The two GUIDs differ only in their last byte, so matching must compare all 16 bytes.
constexpr EFI_GUID kGuidA = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 8}};
constexpr EFI_GUID kGuidB = {0x11111111, 0x2222, 0x3333, {1, 2, 3, 4, 5, 6, 7, 9}};

using ProtocolsTest = SimTest;

TEST_F(ProtocolsTest, InstallFindAndUninstall) {
  int a = 1, b = 2, other = 3;
  EFI_HANDLE handle = nullptr;
  ASSERT_EQ(bs()->InstallProtocolInterface(&handle, &kGuidA, EFI_NATIVE_INTERFACE, &a), EFI_SUCCESS);
  ASSERT_NE(handle, nullptr);
  ASSERT_EQ(bs()->InstallProtocolInterface(&handle, &kGuidB, EFI_NATIVE_INTERFACE, &b), EFI_SUCCESS);
  // A second interface for a GUID already on the handle is refused.
  EXPECT_EQ(bs()->InstallProtocolInterface(&handle, &kGuidA, EFI_NATIVE_INTERFACE, &other), EFI_INVALID_PARAMETER);

  VOID *found = nullptr;
  EXPECT_EQ(bs()->HandleProtocol(handle, &kGuidB, &found), EFI_SUCCESS);
  EXPECT_EQ(found, &b);
  EXPECT_EQ(bs()->OpenProtocol(handle, &kGuidA, &found, nullptr, nullptr, EFI_OPEN_PROTOCOL_GET_PROTOCOL), EFI_SUCCESS);
  EXPECT_EQ(found, &a);
  EXPECT_EQ(bs()->OpenProtocol(handle, &kGuidA, &found, nullptr, nullptr, EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL),
            EFI_SUCCESS);
  // A protocol missing from a valid handle gives EFI_UNSUPPORTED and sets the output to null.
  EXPECT_EQ(bs()->HandleProtocol(handle, &gEfiLoadedImageProtocolGuid, &found), EFI_UNSUPPORTED);
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(bs()->LocateProtocol(&kGuidB, nullptr, &found), EFI_SUCCESS);
  EXPECT_EQ(found, &b);

  // Uninstalling needs the same interface pointer that was installed.
  EXPECT_EQ(bs()->UninstallProtocolInterface(handle, &kGuidA, &other), EFI_NOT_FOUND);  // wrong interface
  EXPECT_EQ(bs()->UninstallProtocolInterface(handle, &kGuidA, &a), EFI_SUCCESS);
  EXPECT_TRUE(platform.Protocols().IsHandle(handle));
  EXPECT_EQ(bs()->UninstallProtocolInterface(handle, &kGuidB, &b), EFI_SUCCESS);
  EXPECT_FALSE(platform.Protocols().IsHandle(handle));  // the last protocol took the handle with it
  // Once the handle is gone, using it gives EFI_INVALID_PARAMETER rather than EFI_UNSUPPORTED.
  EXPECT_EQ(bs()->HandleProtocol(handle, &kGuidB, &found), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bs()->LocateProtocol(&kGuidB, nullptr, &found), EFI_NOT_FOUND);
}

TEST_F(ProtocolsTest, HandlesAreFoundInCreationOrder) {
  int x = 0;
  EFI_HANDLE first = nullptr, second = nullptr, third = nullptr;
  bs()->InstallProtocolInterface(&first, &kGuidA, EFI_NATIVE_INTERFACE, &x);
  bs()->InstallProtocolInterface(&second, &kGuidB, EFI_NATIVE_INTERFACE, &x);
  bs()->InstallProtocolInterface(&third, &kGuidA, EFI_NATIVE_INTERFACE, &x);

  UINTN size = 0;
  // A zero-size call returns the size needed: two handles of sizeof(EFI_HANDLE) each.
  EXPECT_EQ(bs()->LocateHandle(ByProtocol, &kGuidA, nullptr, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  ASSERT_EQ(size, 2 * sizeof(EFI_HANDLE));
  EFI_HANDLE handles[2] = {};
  EXPECT_EQ(bs()->LocateHandle(ByProtocol, &kGuidA, nullptr, &size, handles), EFI_SUCCESS);
  EXPECT_EQ(handles[0], first);
  EXPECT_EQ(handles[1], third);

  UINTN count = 0;
  EFI_HANDLE *buffer = nullptr;
  ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, &kGuidA, nullptr, &count, &buffer), EFI_SUCCESS);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(buffer[0], first);
  EXPECT_EQ(buffer[1], third);
  // The handle array is one pool block.
  EXPECT_EQ(platform.Memory().PoolBlocksInUse(), 1u);  // the caller's to free
  EXPECT_EQ(bs()->FreePool(buffer), EFI_SUCCESS);

  EXPECT_EQ(bs()->LocateHandleBuffer(ByProtocol, &gEfiSimpleFileSystemProtocolGuid, nullptr, &count, &buffer),
            EFI_NOT_FOUND);
  // On EFI_NOT_FOUND the count is set to 0.
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(bs()->LocateHandleBuffer(AllHandles, nullptr, nullptr, &count, &buffer), EFI_SUCCESS);
  // AllHandles also returns the platform's own handles, so the count is compared with the
  // database's size.
  EXPECT_EQ(count, platform.Protocols().Handles().size());
  bs()->FreePool(buffer);
  EXPECT_EQ(platform.Memory().PoolBlocksInUse(), 0u);
}

TEST_F(ProtocolsTest, ProtocolsPerHandleListsTheGuids) {
  int x = 0;
  EFI_HANDLE handle = nullptr;
  bs()->InstallProtocolInterface(&handle, &kGuidA, EFI_NATIVE_INTERFACE, &x);
  // A null interface is accepted, and looking it up returns null with EFI_SUCCESS.
  bs()->InstallProtocolInterface(&handle, &kGuidB, EFI_NATIVE_INTERFACE, nullptr);  // a marker protocol
  EFI_GUID **guids = nullptr;
  UINTN count = 0;
  // The GUIDs come back in install order, as one pool block.
  ASSERT_EQ(bs()->ProtocolsPerHandle(handle, &guids, &count), EFI_SUCCESS);
  ASSERT_EQ(count, 2u);
  EXPECT_TRUE(*guids[0] == kGuidA);
  EXPECT_TRUE(*guids[1] == kGuidB);
  bs()->FreePool(guids);
  // found starts non-null, so the null result shows HandleProtocol wrote it.
  VOID *found = &x;
  EXPECT_EQ(bs()->HandleProtocol(handle, &kGuidB, &found), EFI_SUCCESS);
  EXPECT_EQ(found, nullptr);
}

TEST_F(ProtocolsTest, DriverModelOpensAreNotSimulated) {
  int x = 0;
  EFI_HANDLE handle = nullptr;
  bs()->InstallProtocolInterface(&handle, &kGuidA, EFI_NATIVE_INTERFACE, &x);
  VOID *found = nullptr;
  EXPECT_EQ(bs()->OpenProtocol(handle, &kGuidA, &found, nullptr, handle, EFI_OPEN_PROTOCOL_BY_DRIVER),
            EFI_UNSUPPORTED);
  // TEST_PROTOCOL needs no output pointer and succeeds for an installed protocol.
  EXPECT_EQ(bs()->OpenProtocol(handle, &kGuidA, nullptr, nullptr, nullptr, EFI_OPEN_PROTOCOL_TEST_PROTOCOL),
            EFI_SUCCESS);
}

}  // namespace
