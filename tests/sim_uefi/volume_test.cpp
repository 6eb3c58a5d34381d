/*
 * Exercises the simulated file-system volume through the UEFI file protocol. Each volume is backed
 * by a scratch host directory, so results are checked both through the protocol and on the host
 * files themselves. VolumeTest adds one USB volume and opens its root before each test. The tests
 * cover name resolution, links, reads and writes with positions, info and truncation, directories,
 * deletion, injected faults and read-only access, then the device paths of each device kind and
 * the order in which handles are listed.
 */
#include <sys/stat.h>

#include <cstring>

#include "sim/uefi/utf.h"
#include "sim_fixture.h"
#include "uefi/protocols/device_path.h"

namespace {

class VolumeTest : public SimTest {
 protected:
  // Members initialize in declaration order, so dir must stay declared before volume, which is
  // built on it; platform belongs to the base class and already exists.
  VolumeTest() : dir(ScratchDir()), volume(platform.AddVolume(dir, sim::DeviceKind::Usb)) {
    EXPECT_EQ(volume.FileSystem()->OpenVolume(volume.FileSystem(), &root), EFI_SUCCESS);
  }

  // The UEFI Open takes a non-const CHAR16 pointer, hence the cast. *file is cleared first so that
  // a failed open leaves it null, which the table-driven cases rely on.
  EFI_STATUS Open(EFI_FILE_PROTOCOL *from, const std::u16string &name, UINT64 mode, EFI_FILE_PROTOCOL **file,
                  UINT64 attributes = 0) {
    *file = nullptr;
    return from->Open(from, file, const_cast<CHAR16 *>(name.c_str()), mode, attributes);
  }
  EFI_FILE_PROTOCOL *OpenOk(const std::u16string &name, UINT64 mode = EFI_FILE_MODE_READ, UINT64 attributes = 0) {
    EFI_FILE_PROTOCOL *file = nullptr;
    EXPECT_EQ(Open(root, name, mode, &file, attributes), EFI_SUCCESS);
    return file;
  }
  static std::string ReadAll(EFI_FILE_PROTOCOL *file) {
    // A single Read of up to 4096 bytes; the size it returns trims the string, so a read at end of
    // file gives an empty string.
    std::string data(4096, '\0');
    UINTN size = data.size();
    EXPECT_EQ(file->Read(file, &size, data.data()), EFI_SUCCESS);
    data.resize(size);
    return data;
  }
  static EFI_STATUS Write(EFI_FILE_PROTOCOL *file, const std::string &data, UINTN *written = nullptr) {
    UINTN size = data.size();
    EFI_STATUS status = file->Write(file, &size, const_cast<char *>(data.data()));
    // The protocol sets size to the number of bytes actually written, which the fault tests
    // compare.
    if (written != nullptr) *written = size;
    return status;
  }

  static constexpr UINT64 kCreate = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
  static constexpr UINT64 kReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;

  std::filesystem::path dir;
  sim::Volume &volume;
  EFI_FILE_PROTOCOL *root = nullptr;
};

TEST_F(VolumeTest, FatNameRules) {
  WriteHostFile(dir / "Tools" / "Sub" / "File.TXT", "content");
  EFI_FILE_PROTOCOL *sub = OpenOk(u"tools\\sub");
  ASSERT_NE(sub, nullptr);
  // Each name is opened from the root or from tools\sub. Lookups ignore case, skip '.' and doubled
  // backslashes, resolve '..', and restart at the root on a leading backslash. Climbing above the
  // root, '/', '*' and a drive prefix are rejected as invalid.
  struct Case {
    EFI_FILE_PROTOCOL *from;
    std::u16string name;
    EFI_STATUS status;
  } cases[] = {
      {root, u"TOOLS\\SUB\\FILE.TXT", EFI_SUCCESS},
      {root, u"tools\\sub\\file.txt", EFI_SUCCESS},
      {root, u"\\Tools\\Sub\\File.TXT", EFI_SUCCESS},
      {root, u".\\tools\\sub\\file.txt", EFI_SUCCESS},  // the driver's ".\DIR\" form
      {root, u"tools\\.\\sub\\..\\sub\\\\file.txt", EFI_SUCCESS},
      {sub, u"file.txt", EFI_SUCCESS},
      {sub, u"..\\sub\\file.txt", EFI_SUCCESS},
      {sub, u"\\tools\\sub\\file.txt", EFI_SUCCESS},  // a leading '\' starts at the root
      {sub, u"\\file.txt", EFI_NOT_FOUND},
      {root, u"tools\\missing\\file.txt", EFI_NOT_FOUND},
      {root, u"tools\\sub\\file.txt\\x", EFI_NOT_FOUND},
      {root, u"..\\x", EFI_INVALID_PARAMETER},  // above the root
      {sub, u"..\\..\\..\\etc", EFI_INVALID_PARAMETER},
      {root, u"tools/sub/file.txt", EFI_INVALID_PARAMETER},
      {root, u"tools\\sub\\fi*e.txt", EFI_INVALID_PARAMETER},
      {root, u"c:\\x", EFI_INVALID_PARAMETER},
  };
  for (const Case &c : cases) {
    EFI_FILE_PROTOCOL *file = nullptr;
    EXPECT_EQ(Open(c.from, c.name, EFI_FILE_MODE_READ, &file), c.status) << sim::Utf8(c.name);
    // Only successful opens hand back a handle, and each must reach the same host file.
    if (file != nullptr) {
      EXPECT_EQ(ReadAll(file), "content") << sim::Utf8(c.name);
      file->Close(file);
    }
  }
  sub->Close(sub);
  // HostPath maps a protocol name, in whatever case, to the host's existing spelling, and has no
  // value for a name above the root.
  EXPECT_EQ(volume.HostPath("TOOLS\\SUB\\file.txt"), dir / "Tools" / "Sub" / "File.TXT");
  EXPECT_FALSE(volume.HostPath("..\\x").has_value());
}

TEST_F(VolumeTest, SymbolicLinksAreNotFollowed) {
  std::filesystem::path outside = ScratchDir();
  WriteHostFile(outside / "secret.txt", "secret");
  // Both links point outside the volume directory, at a file whose contents must stay unchanged.
  std::filesystem::create_directory_symlink(outside, dir / "link");
  std::filesystem::create_symlink(outside / "secret.txt", dir / "file");
  EFI_FILE_PROTOCOL *file = nullptr;
  EXPECT_EQ(Open(root, u"link\\secret.txt", EFI_FILE_MODE_READ, &file), EFI_ACCESS_DENIED);
  EXPECT_EQ(Open(root, u"file", EFI_FILE_MODE_READ, &file), EFI_ACCESS_DENIED);
  EXPECT_EQ(Open(root, u"file", kCreate, &file), EFI_ACCESS_DENIED);  // no writing through it either
  EXPECT_EQ(ReadHostFile(outside / "secret.txt"), "secret");
  UINTN size = 512;
  std::vector<uint8_t> info(size);
  // The root holds only the two links, so a first directory read of size 0 shows that they are
  // left out of the listing.
  EXPECT_EQ(root->Read(root, &size, info.data()), EFI_SUCCESS);
  EXPECT_EQ(size, 0u);  // the listing does not show them
}

TEST_F(VolumeTest, CreateWriteGrowReadAndPosition) {
  EFI_FILE_PROTOCOL *file = OpenOk(u"New.Bin", kCreate);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir / "New.Bin"));  // case kept as given
  EXPECT_EQ(Write(file, "0123456789"), EFI_SUCCESS);
  UINT64 position = 0;
  EXPECT_EQ(file->SetPosition(file, 4), EFI_SUCCESS);
  // Worked through: "0123456789", then ten more bytes written from position 4, give
  // "0123abcdefghij", 14 bytes long.
  EXPECT_EQ(Write(file, "abcdefghij"), EFI_SUCCESS);  // overwrites and grows
  // An all-ones position moves to the end of file, here 14.
  EXPECT_EQ(file->SetPosition(file, ~UINT64{0}), EFI_SUCCESS);
  EXPECT_EQ(file->GetPosition(file, &position), EFI_SUCCESS);
  EXPECT_EQ(position, 14u);
  EXPECT_EQ(ReadAll(file), "");  // at the end: nothing, no error
  EXPECT_EQ(file->SetPosition(file, 2), EFI_SUCCESS);
  EXPECT_EQ(ReadAll(file), "23abcdefghij");
  // A position past the end is accepted, but a read from it fails with EFI_DEVICE_ERROR, unlike a
  // read exactly at the end.
  EXPECT_EQ(file->SetPosition(file, 20), EFI_SUCCESS);
  UINTN size = 4;
  char buffer[4];
  EXPECT_EQ(file->Read(file, &size, buffer), EFI_DEVICE_ERROR);  // past the end
  EXPECT_EQ(file->Flush(file), EFI_SUCCESS);
  EXPECT_EQ(file->Close(file), EFI_SUCCESS);
  EXPECT_EQ(ReadHostFile(dir / "New.Bin"), "0123abcdefghij");

  // Create mode on an existing file, matched without regard to case, opens it without truncating
  // it.
  file = OpenOk(u"NEW.BIN", kCreate);  // an existing file opens as it is
  EXPECT_EQ(ReadAll(file), "0123abcdefghij");
  file->Close(file);
}

TEST_F(VolumeTest, InfoAndTruncation) {
  WriteHostFile(dir / "Data.bin", std::string(100, 'x'));
  EFI_FILE_PROTOCOL *file = OpenOk(u"data.bin", kReadWrite);
  UINTN size = 0;
  // A null buffer with size 0 reports the size needed: the fixed part up to FileName plus the
  // UTF-16 name and its terminator, 9 × 2 = 18 bytes.
  EXPECT_EQ(file->GetInfo(file, &gEfiFileInfoGuid, &size, nullptr), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, offsetof(EFI_FILE_INFO, FileName) + sizeof(u"Data.bin"));
  std::vector<uint8_t> buffer(size);
  ASSERT_EQ(file->GetInfo(file, &gEfiFileInfoGuid, &size, buffer.data()), EFI_SUCCESS);
  auto *info = reinterpret_cast<EFI_FILE_INFO *>(buffer.data());
  EXPECT_EQ(info->Size, size);
  EXPECT_EQ(info->FileSize, 100u);
  EXPECT_EQ(info->Attribute & EFI_FILE_DIRECTORY, 0u);
  // The name comes back as stored on the host, not as it was opened.
  EXPECT_EQ(std::u16string(info->FileName), u"Data.bin");

  info->FileSize = 40;
  // Lowering FileSize through SetInfo truncates the host file from 100 bytes to 40.
  EXPECT_EQ(file->SetInfo(file, &gEfiFileInfoGuid, size, info), EFI_SUCCESS);
  file->Close(file);
  EXPECT_EQ(ReadHostFile(dir / "Data.bin"), std::string(40, 'x'));

  size = buffer.size();
  ASSERT_EQ(root->GetInfo(root, &gEfiFileInfoGuid, &size, buffer.data()), EFI_SUCCESS);
  EXPECT_NE(info->Attribute & EFI_FILE_DIRECTORY, 0u);
  EXPECT_EQ(std::u16string(info->FileName), u"");
}

TEST_F(VolumeTest, DirectoriesAreCreatedAndListed) {
  EFI_FILE_PROTOCOL *created = OpenOk(u"\\EFI", kCreate, EFI_FILE_DIRECTORY);
  ASSERT_NE(created, nullptr);
  created->Close(created);
  EXPECT_TRUE(std::filesystem::is_directory(dir / "EFI"));
  // Create mode on an existing directory opens it, but writing to a directory handle is
  // unsupported.
  EFI_FILE_PROTOCOL *again = OpenOk(u"efi", kCreate, EFI_FILE_DIRECTORY);  // exists: opens
  ASSERT_NE(again, nullptr);
  UINTN size = 1;
  char byte = 0;
  EXPECT_EQ(again->Write(again, &size, &byte), EFI_UNSUPPORTED);
  again->Close(again);
  EFI_FILE_PROTOCOL *nested = nullptr;
  // Creating a\b fails because a does not exist; parent directories are not created along the way.
  EXPECT_EQ(Open(root, u"a\\b", kCreate, &nested, EFI_FILE_DIRECTORY), EFI_NOT_FOUND);  // one level at a time

  WriteHostFile(dir / "b.txt", "");
  std::vector<std::u16string> names;
  // Each directory read returns one EFI_FILE_INFO, until a read of size 0 marks the end.
  for (;;) {
    uint8_t buffer[512];
    size = sizeof buffer;
    ASSERT_EQ(root->Read(root, &size, buffer), EFI_SUCCESS);
    if (size == 0) break;
    names.emplace_back(reinterpret_cast<EFI_FILE_INFO *>(buffer)->FileName);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"EFI", u"b.txt"}));
  EXPECT_EQ(root->SetPosition(root, 0), EFI_SUCCESS);
  // A directory position can only be set back to 0, which restarts the listing.
  EXPECT_EQ(root->SetPosition(root, 5), EFI_UNSUPPORTED);
}

TEST_F(VolumeTest, DeleteClosesTheHandleAndWarnsWhenItCannot) {
  WriteHostFile(dir / "a.txt", "a");
  WriteHostFile(dir / "b.txt", "b");
  WriteHostFile(dir / "full" / "x", "x");
  // Delete closes the handle whether or not it succeeds, so the open-handle count returns to its
  // starting value after every call.
  size_t before = volume.OpenHandles();
  EFI_FILE_PROTOCOL *file = OpenOk(u"A.TXT", kReadWrite);
  EXPECT_EQ(file->Delete(file), EFI_SUCCESS);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
  EXPECT_EQ(volume.OpenHandles(), before);

  // These deletes only warn: a handle without write mode, a non-empty directory and an injected
  // fault each leave the entry in place.
  file = OpenOk(u"b.txt", EFI_FILE_MODE_READ);  // not opened for writing
  EXPECT_EQ(file->Delete(file), EFI_WARN_DELETE_FAILURE);
  file = OpenOk(u"full", kReadWrite);  // not empty
  EXPECT_EQ(file->Delete(file), EFI_WARN_DELETE_FAILURE);
  volume.Faults().deleteFails = true;
  file = OpenOk(u"b.txt", kReadWrite);
  EXPECT_EQ(file->Delete(file), EFI_WARN_DELETE_FAILURE);
  EXPECT_TRUE(std::filesystem::exists(dir / "b.txt"));
  EXPECT_EQ(volume.OpenHandles(), before);
}

TEST_F(VolumeTest, InjectedFaults) {
  WriteHostFile(dir / "log.txt", "old");
  volume.Faults().writeProtected = true;
  EFI_FILE_PROTOCOL *file = nullptr;
  // Write protection refuses opens for writing and the creation of new files, but read-only opens
  // still work.
  EXPECT_EQ(Open(root, u"log.txt", kReadWrite, &file), EFI_WRITE_PROTECTED);
  EXPECT_EQ(Open(root, u"new.txt", kCreate, &file), EFI_WRITE_PROTECTED);
  file = OpenOk(u"log.txt");  // reading still works
  EXPECT_EQ(ReadAll(file), "old");
  file->Close(file);
  volume.Faults().writeProtected = false;

  file = OpenOk(u"log.txt", kReadWrite);
  // With a limit of 2, only "12" is written over "old", leaving "12d" on the host; the forced
  // status that follows writes nothing.
  volume.Faults().writeLimit = 2;
  UINTN written = 0;
  EXPECT_EQ(Write(file, "12345", &written), EFI_SUCCESS);
  EXPECT_EQ(written, 2u);
  volume.Faults().writeLimit.reset();
  volume.Faults().writeStatus = EFI_VOLUME_FULL;
  EXPECT_EQ(Write(file, "12345", &written), EFI_VOLUME_FULL);
  EXPECT_EQ(written, 0u);
  file->Close(file);
  EXPECT_EQ(ReadHostFile(dir / "log.txt"), "12d");

  volume.Faults().openVolumeStatus = EFI_NO_MEDIA;
  EFI_FILE_PROTOCOL *again = nullptr;
  EXPECT_EQ(volume.FileSystem()->OpenVolume(volume.FileSystem(), &again), EFI_NO_MEDIA);
}

TEST_F(VolumeTest, ReadOnlyHandlesRefuseChanges) {
  WriteHostFile(dir / "r.txt", "r");
  EFI_FILE_PROTOCOL *file = OpenOk(u"r.txt");
  // A handle opened read-only refuses both Write and Flush.
  EXPECT_EQ(Write(file, "x"), EFI_ACCESS_DENIED);
  EXPECT_EQ(file->Flush(file), EFI_ACCESS_DENIED);
  file->Close(file);
  // Once the host file has mode 0444, the volume refuses to open it for writing.
  chmod((dir / "r.txt").c_str(), 0444);
  EFI_FILE_PROTOCOL *denied = nullptr;
  EXPECT_EQ(Open(root, u"r.txt", kReadWrite, &denied), EFI_ACCESS_DENIED);
}

// The message-node kinds a driver looks for, per device kind.
std::vector<std::pair<int, int>> Nodes(EFI_DEVICE_PATH_PROTOCOL *path) {
  std::vector<std::pair<int, int>> nodes;
  // Walks the nodes by their lengths, a 16-bit little-endian value in two bytes, and records each
  // type and subtype up to and including the end node.
  auto *bytes = reinterpret_cast<uint8_t *>(path);
  for (;;) {
    auto *node = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(bytes);
    nodes.emplace_back(node->Type, node->SubType);
    if (node->Type == END_DEVICE_PATH_TYPE) break;
    bytes += node->Length[0] | (node->Length[1] << 8);
  }
  return nodes;
}

using DevicePathTest = SimTest;

TEST_F(DevicePathTest, VolumesHaveDevicePathsOfTheirKind) {
  using N = std::vector<std::pair<int, int>>;
  // Each path runs ACPI, PCI, a messaging node for the device kind, a hard-drive media node and
  // the end node; the eMMC path has one more node before the media node.
  const std::pair<int, int> kAcpi{2, 1}, kPci{1, 1}, kHd{4, 1}, kEnd{0x7F, 0xFF};
  struct Case {
    sim::DeviceKind kind;
    N nodes;
  } cases[] = {
      {sim::DeviceKind::Sata, {kAcpi, kPci, {3, MSG_SATA_DP}, kHd, kEnd}},
      {sim::DeviceKind::Usb, {kAcpi, kPci, {3, MSG_USB_DP}, kHd, kEnd}},
      {sim::DeviceKind::Nvme, {kAcpi, kPci, {3, MSG_NVME_NAMESPACE_DP}, kHd, kEnd}},
      {sim::DeviceKind::Atapi, {kAcpi, kPci, {3, MSG_ATAPI_DP}, kHd, kEnd}},
      {sim::DeviceKind::Emmc, {kAcpi, kPci, {3, MSG_EMMC_DP}, {1, 5}, kHd, kEnd}},
  };
  std::filesystem::path dir = ScratchDir();
  std::vector<EFI_HANDLE> added;
  for (const Case &c : cases) {
    // All five volumes share one host directory and differ only in device kind.
    sim::Volume &volume = platform.AddVolume(dir, c.kind);
    added.push_back(volume.Handle());
    VOID *path = nullptr;
    ASSERT_EQ(bs()->HandleProtocol(volume.Handle(), &gEfiDevicePathProtocolGuid, &path), EFI_SUCCESS);
    EXPECT_EQ(Nodes(static_cast<EFI_DEVICE_PATH_PROTOCOL *>(path)), c.nodes);
  }
  UINTN count = 0;
  EFI_HANDLE *handles = nullptr;
  ASSERT_EQ(bs()->LocateHandleBuffer(ByProtocol, &gEfiSimpleFileSystemProtocolGuid, nullptr, &count, &handles),
            EFI_SUCCESS);
  // File-system handles are listed in the order the volumes were added; the buffer handed back is
  // freed through boot services.
  EXPECT_EQ(std::vector<EFI_HANDLE>(handles, handles + count), added);  // in the order they were added
  bs()->FreePool(handles);
}

}  // namespace
