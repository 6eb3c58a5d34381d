// Simple File System volumes backed by host directories, with FAT rules:
// names match without regard to case, '\' separates (a leading '\' starts at
// the volume root), "." and ".." resolve but never leave the volume's
// directory. Symbolic links are never followed: they are not listed, and
// opening or creating one answers EFI_ACCESS_DENIED. Other characters FAT
// refuses ("*/:<>?| and controls) answer EFI_INVALID_PARAMETER, as does ".."
// at the root.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/uefi/protocol_instance.h"
#include "uefi/protocols/device_path.h"
#include "uefi/protocols/simple_file_system.h"

namespace sim {

class ProtocolDatabase;

// The kind of device a volume sits on; it decides the device path:
// PciRoot / Pci(device) / the kind's node(s) / HD(partition) / End.
enum class DeviceKind { Usb, Nvme, Sata, Atapi, Emmc };

// Faults a test can switch on at any time.
struct VolumeFaults {
  bool writeProtected = false;         // opens for writing answer EFI_WRITE_PROTECTED, Delete warns
  std::optional<UINTN> writeLimit;     // each Write writes at most this many bytes and answers success
  EFI_STATUS writeStatus = EFI_SUCCESS;  // not success: Write writes nothing and answers it
  bool deleteFails = false;            // Delete closes the handle and answers EFI_WARN_DELETE_FAILURE
  EFI_STATUS openVolumeStatus = EFI_SUCCESS;  // not success: OpenVolume answers it
  // The next this many Writes store their first byte inverted and answer
  // success (a medium that reads back wrong).
  unsigned corruptWrites = 0;
};

class Volume {
 public:
  // Creates the handle with the Device Path and Simple File System protocols.
  // `port` tells volumes of one kind apart in their device paths.
  Volume(ProtocolDatabase &protocols, const std::filesystem::path &directory, DeviceKind kind, uint8_t port);
  ~Volume();
  Volume(const Volume &) = delete;
  Volume &operator=(const Volume &) = delete;

  EFI_HANDLE Handle() const { return handle_; }
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *FileSystem() { return &fs_.proto; }
  EFI_DEVICE_PATH_PROTOCOL *DevicePath() { return reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(path_.data()); }
  const std::filesystem::path &Directory() const { return directory_; }
  DeviceKind Kind() const { return kind_; }
  VolumeFaults &Faults() { return faults_; }

  // File handles opened and not yet closed (to prove none leak).
  size_t OpenHandles() const { return files_.size(); }

  // Maps a volume path (UTF-8, '\' separated, relative to the root) to the
  // host path of an existing entry, with the volume's matching rules; nullopt
  // when it does not exist or would leave the volume.
  std::optional<std::filesystem::path> HostPath(const std::string &volumePath) const;

  // Protocol semantics.
  EFI_STATUS OpenVolume(EFI_FILE_PROTOCOL **root);

 private:
  struct File;
  struct Resolved;
  friend struct FileMembers;
  using Wrapped = ProtocolInstance<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, Volume>;

  void BuildDevicePath(uint8_t port);
  Resolved Resolve(const std::vector<std::string> &base, std::u16string_view name) const;
  std::filesystem::path HostOf(const std::vector<std::string> &parts) const;
  File *NewFile(std::vector<std::string> parts, bool directory, bool writable, int fd);
  void CloseFile(File *file);

  // File protocol semantics.
  EFI_STATUS Open(File &from, EFI_FILE_PROTOCOL **opened, const CHAR16 *name, UINT64 mode, UINT64 attributes);
  EFI_STATUS Read(File &file, UINTN *size, VOID *buffer);
  EFI_STATUS Write(File &file, UINTN *size, const VOID *buffer);
  EFI_STATUS Delete(File &file);
  EFI_STATUS GetInfo(File &file, const EFI_GUID *type, UINTN *size, VOID *buffer);
  EFI_STATUS SetInfo(File &file, const EFI_GUID *type, UINTN size, const VOID *buffer);
  EFI_STATUS SetPosition(File &file, UINT64 position);

  ProtocolDatabase &protocols_;
  std::filesystem::path directory_;  // canonical
  DeviceKind kind_;
  EFI_HANDLE handle_ = nullptr;
  Wrapped fs_{};
  std::vector<uint8_t> path_;
  VolumeFaults faults_;
  std::vector<std::unique_ptr<File>> files_;  // open file handles
};

}  // namespace sim
