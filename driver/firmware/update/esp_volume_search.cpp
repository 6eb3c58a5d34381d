// Finding the EFI system partition by the device kinds of [SecureUpdate]
// DeviceOrder: the first volume of a kind, in the order of the handles, that
// opens and holds an "\EFI" folder.
#include "control/config/ini_settings.h"
#include "base/log.h"
#include "firmware/update/esp_capsule_copy.h"
#include "uefi/device_path_lib.h"
#include "uefi/globals.h"

namespace {

constexpr UINT8 kHardwareControllerSubType = 0x05;
constexpr UINTN kNoIndex = 0xFF;

// The device kinds a DeviceOrder entry names (its value is the row's Kind).
struct EspDeviceKind {
  UINT8 Kind;
  UINT8 MessagingSubType;  // 0: the eMMC test
  const CHAR16 *Name;
};
constexpr EspDeviceKind kEspDeviceKinds[] = {
    {1, 0, u"eMMC"},
    {2, MSG_NVME_NAMESPACE_DP, u"NVMe"},
    {3, MSG_SATA_DP, u"SATA"},
    {4, MSG_ATAPI_DP, u"ATAPI"},
    {5, MSG_USB_DP, u"USB"},
};

CHAR16 EspRootFolder[] = u"\\EFI";

EFI_FILE_PROTOCOL *EspRoot = NULL;

EFI_DEVICE_PATH_PROTOCOL *DevicePathOf(EFI_HANDLE Handle) {
  EFI_DEVICE_PATH_PROTOCOL *Path = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiDevicePathProtocolGuid, reinterpret_cast<VOID **>(&Path))))
    return NULL;
  return Path;
}

VOID KeepEspRoot(EFI_FILE_PROTOCOL *Root) {
  if (EspRoot != NULL && EspRoot != Root) EspRoot->Close(EspRoot);
  EspRoot = Root;
}

// Opens the volume and its "\EFI" folder; keeps the root when both open.
// The two searches log a failed OpenVolume in texts of their own.
BOOLEAN OpenEspVolume(EFI_HANDLE Handle, const CHAR16 *OpenVolumeFailed) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *FileSystem = NULL;
  if (EFI_ERROR(gBS->HandleProtocol(Handle, &gEfiSimpleFileSystemProtocolGuid, reinterpret_cast<VOID **>(&FileSystem))) ||
      FileSystem == NULL) {
    LogMessage(LogLevelDetail, u" Handle simple file system protocol failed\r\n");
    return FALSE;
  }
  EFI_FILE_PROTOCOL *Root = NULL;
  if (EFI_ERROR(FileSystem->OpenVolume(FileSystem, &Root)) || Root == NULL) {
    LogMessage(LogLevelDetail, u"%s", OpenVolumeFailed);
    return FALSE;
  }
  EFI_FILE_PROTOCOL *Folder = NULL;
  if (EFI_ERROR(Root->Open(Root, &Folder, EspRootFolder, EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, EFI_FILE_DIRECTORY))) {
    LogMessage(LogLevelKey, u"Open [%s] directory failed\r\n", EspRootFolder);
    Root->Close(Root);
    return FALSE;
  }
  Folder->Close(Folder);
  KeepEspRoot(Root);
  return TRUE;
}

}  // namespace

EFI_FILE_PROTOCOL *GetEspRoot() { return EspRoot; }

BOOLEAN FindEspOnMessagingDevice(UINTN Count, const EFI_HANDLE *Handles, UINT8 SubType, UINTN *Index) {
  for (UINTN i = 0; i < Count; ++i) {
    for (const EFI_DEVICE_PATH_PROTOCOL *Node = DevicePathOf(Handles[i]); Node != NULL && !IsDevicePathEnd(Node);
         Node = NextDevicePathNode(Node)) {
      LogMessage(LogLevelDetail, u"EFI_DEVICE_PATH Type(%d) SubType(%d) Length[0](%d) Length[1](%d)\r\n",
                 Node->Type, Node->SubType, Node->Length[0], Node->Length[1]);
      if (DevicePathNodeLength(Node) < sizeof(EFI_DEVICE_PATH_PROTOCOL)) break;
      if (DevicePathType(Node) != MESSAGING_DEVICE_PATH || DevicePathSubType(Node) != SubType) continue;
      *Index = i;
      if (OpenEspVolume(Handles[i], u" Open volume failed\r\n")) return TRUE;
    }
  }
  return FALSE;
}

// The first eMMC volume; it must hold "\EFI" like the others, or a volume
// that is no system partition would get the capsule.
BOOLEAN FindEspOnEmmc(UINTN Count, const EFI_HANDLE *Handles, UINTN *Index) {
  for (UINTN i = 0; i < Count; ++i) {
    const EFI_DEVICE_PATH_PROTOCOL *Path = DevicePathOf(Handles[i]);
    if (!DevicePathHasNode(Path, HARDWARE_DEVICE_PATH, kHardwareControllerSubType) ||
        !DevicePathHasNode(Path, MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP))
      continue;
    *Index = i;
    return OpenEspVolume(Handles[i], u"Open volume failed\r\n");
  }
  return FALSE;
}

BOOLEAN FindEspFileHandle() {
  static constexpr CHAR8 Name[] = "FindEspFileHandle";
  TraceEnter(Name);
  UINTN Count = 0;
  EFI_HANDLE *Handles = NULL;
  if (EFI_ERROR(gBS->LocateHandleBuffer(ByProtocol, &gEfiSimpleFileSystemProtocolGuid, NULL, &Count, &Handles))) {
    TraceExit(Name, u"Locate handle buffer failed");
    return FALSE;
  }
  LogMessage(LogLevelDetail, u" Total FAT partition count: %d\r\n", static_cast<UINT32>(Count));
  UINTN Index = kNoIndex;
  BOOLEAN Found = FALSE;
  for (UINT32 Entry = 0; Entry < INI_DEVICE_ORDER_ENTRIES && !Found; ++Entry) {
    for (const EspDeviceKind &Kind : kEspDeviceKinds) {
      if (Kind.Kind != IniSettings.SecureUpdate.DeviceOrder[Entry]) continue;
      Found = Kind.MessagingSubType == 0 ? FindEspOnEmmc(Count, Handles, &Index)
                                         : FindEspOnMessagingDevice(Count, Handles, Kind.MessagingSubType, &Index);
      if (Found) LogMessage(LogLevelDetail, u"Device Path [%s] (0x%X)\r\n", Kind.Name, static_cast<UINT32>(Index));
    }
  }
  if (Handles != NULL) gBS->FreePool(Handles);
  if (!Found) LogMessage(LogLevelDetail, u"Via ESP method Device Path not found (0x%X)\r\n", static_cast<UINT32>(Index));
  TraceExit(Name);
  return Found;
}

VOID ResetEspVolumeSearchAtLoad() {
  EspRoot = NULL;
}
