// Device-path node access and a bounded walk. A node shorter than its own
// header would loop or step backwards, so it ends every walk.
#include "uefi/device_path_lib.h"

namespace {
// Smallest length a node can claim; DevicePathHasNode stops on any node shorter than this.
constexpr UINTN kNodeHeaderLength = sizeof(EFI_DEVICE_PATH_PROTOCOL);
}  // namespace

UINT8 DevicePathType(const EFI_DEVICE_PATH_PROTOCOL *Node) { return Node->Type; }

UINT8 DevicePathSubType(const EFI_DEVICE_PATH_PROTOCOL *Node) { return Node->SubType; }

UINTN DevicePathNodeLength(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  // Length is two little-endian bytes, e.g. {0x18, 0x01} gives 0x118 = 280.
  return static_cast<UINTN>(Node->Length[0]) | (static_cast<UINTN>(Node->Length[1]) << 8);
}

// Steps by the node's own length without checking it; a length of 0 returns the same node, so
// callers such as DevicePathHasNode check the length first.
EFI_DEVICE_PATH_PROTOCOL *NextDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  auto *bytes = reinterpret_cast<const UINT8 *>(Node) + DevicePathNodeLength(Node);
  return const_cast<EFI_DEVICE_PATH_PROTOCOL *>(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(bytes));
}

BOOLEAN IsDevicePathEndType(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return DevicePathType(Node) == END_DEVICE_PATH_TYPE;
}

// True only for the end-of-entire-path node, so other end subtypes do not stop a walk.
BOOLEAN IsDevicePathEnd(const EFI_DEVICE_PATH_PROTOCOL *Node) {
  return IsDevicePathEndType(Node) && DevicePathSubType(Node) == END_ENTIRE_DEVICE_PATH_SUBTYPE;
}

BOOLEAN DevicePathHasNode(const EFI_DEVICE_PATH_PROTOCOL *Path, UINT8 Type, UINT8 SubType) {
  for (const EFI_DEVICE_PATH_PROTOCOL *node = Path; node != nullptr && !IsDevicePathEnd(node);
       node = NextDevicePathNode(node)) {
    if (DevicePathNodeLength(node) < kNodeHeaderLength) return FALSE;
    if (DevicePathType(node) == Type && DevicePathSubType(node) == SubType) return TRUE;
  }
  return FALSE;
}
