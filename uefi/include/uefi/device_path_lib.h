// Walking device-path nodes.
#pragma once

#include "uefi/protocols/device_path.h"

UINT8 DevicePathType(const EFI_DEVICE_PATH_PROTOCOL *Node);
UINT8 DevicePathSubType(const EFI_DEVICE_PATH_PROTOCOL *Node);
UINTN DevicePathNodeLength(const EFI_DEVICE_PATH_PROTOCOL *Node);
EFI_DEVICE_PATH_PROTOCOL *NextDevicePathNode(const EFI_DEVICE_PATH_PROTOCOL *Node);
BOOLEAN IsDevicePathEnd(const EFI_DEVICE_PATH_PROTOCOL *Node);
BOOLEAN IsDevicePathEndType(const EFI_DEVICE_PATH_PROTOCOL *Node);
// TRUE when a node of this type and subtype lies before the end node (a node
// length below 4 ends the walk).
BOOLEAN DevicePathHasNode(const EFI_DEVICE_PATH_PROTOCOL *Path, UINT8 Type, UINT8 SubType);
