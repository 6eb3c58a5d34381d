/*
 * Checks the device path helpers: the node header readers, stepping to the next node, and
 * DevicePathHasNode's search for a node of a given type and subtype. The helpers read a header as
 * a type byte, a subtype byte and a two-byte little-endian length, then step by that length. Path
 * builds such byte sequences, and AsPath views them as a path; the vector must outlive the
 * pointer.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "uefi/device_path_lib.h"

namespace {

// A device path built node by node: (type, subtype, length) headers followed
// by zero bytes up to the length.
struct Node {
  UINT8 type, subType;
  UINT16 length;
};

// Writes each length low byte first. A length under 4 gets no padding, so such a node is only its
// header.
std::vector<UINT8> Path(std::initializer_list<Node> nodes) {
  std::vector<UINT8> bytes;
  for (const Node &n : nodes) {
    bytes.push_back(n.type);
    bytes.push_back(n.subType);
    bytes.push_back(static_cast<UINT8>(n.length));
    bytes.push_back(static_cast<UINT8>(n.length >> 8));
    // A uint16 counter cannot hold a length of 65536 or more, so this only matters for lengths up
    // to 65535.
    for (UINT16 i = 4; i < n.length; ++i) bytes.push_back(0);
  }
  return bytes;
}

const EFI_DEVICE_PATH_PROTOCOL *AsPath(const std::vector<UINT8> &bytes) {
  return reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(bytes.data());
}

constexpr Node kPci = {HARDWARE_DEVICE_PATH, HW_PCI_DP, 6};
constexpr Node kUsb = {MESSAGING_DEVICE_PATH, MSG_USB_DP, 6};
// 0x0102 (258 bytes) makes the length's high byte nonzero, so a reader that took only the low byte
// would step 2 bytes.
constexpr Node kFile = {MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, 0x0102};
constexpr Node kEndInstance = {END_DEVICE_PATH_TYPE, END_INSTANCE_DEVICE_PATH_SUBTYPE, 4};
constexpr Node kEnd = {END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4};

TEST(DevicePath, NodeFieldsAndStepping) {
  auto bytes = Path({kFile, kEnd});
  const EFI_DEVICE_PATH_PROTOCOL *node = AsPath(bytes);
  EXPECT_EQ(DevicePathType(node), MEDIA_DEVICE_PATH);
  EXPECT_EQ(DevicePathSubType(node), MEDIA_FILEPATH_DP);
  EXPECT_EQ(DevicePathNodeLength(node), 0x0102u);
  const EFI_DEVICE_PATH_PROTOCOL *next = NextDevicePathNode(node);
  EXPECT_EQ(reinterpret_cast<const UINT8 *>(next), bytes.data() + 0x0102);
  EXPECT_FALSE(IsDevicePathEndType(node));
  // The node after the file node starts 258 bytes in, at the end-of-entire-path node.
  EXPECT_TRUE(IsDevicePathEnd(next));
  auto instance = Path({kEndInstance});
  EXPECT_TRUE(IsDevicePathEndType(AsPath(instance)));
  // An end-of-instance node has the end type, but it does not end the whole path.
  EXPECT_FALSE(IsDevicePathEnd(AsPath(instance)));
}

// Vectors sized to the path, so AddressSanitizer sees a walk that runs past.
TEST(DevicePath, HasNodeWalksToTheEndAndStopsOnShortNodes) {
  struct Row {
    std::vector<UINT8> path;
    bool hasUsb;
  };
  // Rows show that a USB node after an end-of-instance node is still found, but one after an
  // end-of-entire-path node is not. A node whose length is 0 or 3, below the 4-byte header, stops
  // the walk before the USB node. A USB node whose own length is 2 is not reported.
  const Row rows[] = {
      {Path({kPci, kUsb, kFile, kEnd}), true},
      {Path({kPci, kFile, kEnd}), false},
      {Path({kPci, kEndInstance, kUsb, kEnd}), true},
      {Path({kPci, kEnd, kUsb, kEnd}), false},
      {Path({kEnd}), false},
      {Path({{HARDWARE_DEVICE_PATH, HW_PCI_DP, 0}, kUsb, kEnd}), false},
      {Path({{HARDWARE_DEVICE_PATH, HW_PCI_DP, 3}, kUsb, kEnd}), false},
      {Path({kPci, {MESSAGING_DEVICE_PATH, MSG_USB_DP, 2}}), false},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DevicePathHasNode(AsPath(rows[i].path), MESSAGING_DEVICE_PATH, MSG_USB_DP), rows[i].hasUsb);
  }
  // A null path has no nodes.
  EXPECT_FALSE(DevicePathHasNode(nullptr, MESSAGING_DEVICE_PATH, MSG_USB_DP));
}

}  // namespace
