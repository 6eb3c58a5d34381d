/*
 * Presents a host directory as a simulated FAT volume through the simple file system and file
 * protocols. The constructor builds a device path from the device kind and port and installs it
 * with the file system protocol on one handle. OpenVolume creates the root File, and each File's
 * protocol members recover the File from This and forward to the Volume. Resolve walks names
 * case-insensitively against sorted host listings without following symbolic links. Files belong
 * to files_ until they are closed or deleted, and faults_ can make opens, writes or deletes fail
 * on demand.
 */
#include "sim/uefi/volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

#include "sim/uefi/failure.h"
#include "sim/uefi/protocol_db.h"
#include "sim/uefi/utf.h"

namespace fs = std::filesystem;

namespace sim {

// One open file or directory handle.
struct Volume::File {
  // Must stay first, because FileMembers::Of casts the protocol pointer straight back to the File.
  EFI_FILE_PROTOCOL proto;  // first: the handle's pointer is the File's
  Volume *volume;
  // Empty for the root; each name is the host spelling that Resolve found.
  std::vector<std::string> parts;  // names on the host, from the volume root
  bool directory;
  bool writable;
  int fd;             // -1 for directories
  // For a directory, this is the index of the next entry Read returns from the sorted listing.
  uint64_t position;  // byte offset, or entry index of a directory
};

struct Volume::Resolved {
  EFI_STATUS status = EFI_SUCCESS;
  std::vector<std::string> parts;  // existing entries, from the root
  bool exists = false;             // the last name exists (then it is in parts)
  std::string missing;             // the last name when it does not exist
};

namespace {

// Open accepts only these three mode values.
constexpr UINT64 kModeRead = EFI_FILE_MODE_READ;
constexpr UINT64 kModeReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
constexpr UINT64 kModeCreate = EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;
// SetPosition treats this value as the current end of the file.
constexpr UINT64 kEndOfFile = ~UINT64{0};
// PhysicalSize is rounded up to whole clusters of this size.
constexpr uint64_t kClusterSize = 4096;

char16_t Fold(char16_t ch) {
  // Uppercases ASCII letters and the Latin-1 letters 0xE0 to 0xFE, except 0xF7, by subtracting
  // 0x20, so 0xE9 becomes 0xC9. Other characters compare as they are.
  if ((ch >= u'a' && ch <= u'z') || (ch >= 0xE0 && ch <= 0xFE && ch != 0xF7)) return static_cast<char16_t>(ch - 0x20);
  return ch;
}

bool SameName(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
           return Fold(x) == Fold(y);
         });
}

bool ValidComponent(std::u16string_view name) {
  // Refuses a name longer than 255 units, any control character, and any of the listed characters.
  if (name.size() > 255) return false;
  for (char16_t ch : name)
    if (ch < 0x20 || std::u16string_view(u"\"*/:<>?|").find(ch) != std::u16string_view::npos) return false;
  return true;
}

// Splits on backslashes and keeps empty pieces. For example, a, backslash, b, backslash gives a, b
// and an empty piece, and an empty name gives one empty piece. Resolve skips the empty ones.
std::vector<std::u16string> Split(std::u16string_view name) {
  std::vector<std::u16string> out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find(u'\\', start);
    if (end == std::u16string_view::npos) end = name.size();
    out.emplace_back(name.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// Converts to UTC with gmtime_r. tm_year counts from 1900 and tm_mon from 0, hence the
// adjustments.
EFI_TIME ToEfiTime(const struct timespec &when) {
  struct tm parts {};
  time_t seconds = when.tv_sec;
  gmtime_r(&seconds, &parts);
  EFI_TIME t{};
  t.Year = static_cast<UINT16>(parts.tm_year + 1900);
  t.Month = static_cast<UINT8>(parts.tm_mon + 1);
  t.Day = static_cast<UINT8>(parts.tm_mday);
  t.Hour = static_cast<UINT8>(parts.tm_hour);
  t.Minute = static_cast<UINT8>(parts.tm_min);
  t.Second = static_cast<UINT8>(parts.tm_sec);
  t.Nanosecond = static_cast<UINT32>(when.tv_nsec);
  // 0x07FF is the UEFI value for an unspecified time zone.
  t.TimeZone = 0x07FF;
  return t;
}

// EFI_FILE_INFO of a host entry, in a byte buffer of its full size.
std::vector<uint8_t> MakeInfo(const fs::path &host, const std::string &name, bool isRoot) {
  struct stat st {};
  // lstat describes a link itself rather than its target.
  lstat(host.c_str(), &st);
  std::u16string name16 = isRoot ? std::u16string() : Utf16(name);
  // Size is the fixed part plus the name and its terminator. The root's name is empty, so only the
  // terminator is added.
  size_t size = offsetof(EFI_FILE_INFO, FileName) + (name16.size() + 1) * sizeof(CHAR16);
  std::vector<uint8_t> bytes(size, 0);
  EFI_FILE_INFO info{};
  info.Size = size;
  bool directory = S_ISDIR(st.st_mode);
  info.FileSize = directory ? 0 : static_cast<UINT64>(st.st_size);
  // Rounds up to whole 4096-byte clusters: 5000 bytes give 8192, and 0 gives 0.
  info.PhysicalSize = (info.FileSize + kClusterSize - 1) / kClusterSize * kClusterSize;
  info.CreateTime = ToEfiTime(st.st_ctim);
  info.LastAccessTime = ToEfiTime(st.st_atim);
  info.ModificationTime = ToEfiTime(st.st_mtim);
  info.Attribute = directory ? EFI_FILE_DIRECTORY : EFI_FILE_ARCHIVE;
  // An entry its owner cannot write is marked read-only.
  if ((st.st_mode & S_IWUSR) == 0) info.Attribute |= EFI_FILE_READ_ONLY;
  std::memcpy(bytes.data(), &info, offsetof(EFI_FILE_INFO, FileName));
  std::memcpy(bytes.data() + offsetof(EFI_FILE_INFO, FileName), name16.c_str(), (name16.size() + 1) * sizeof(CHAR16));
  return bytes;
}

// Entries of a host directory that a FAT volume would show: no links, sorted.
std::vector<std::string> Listing(const fs::path &directory) {
  std::vector<std::string> names;
  std::error_code error;
  // Iteration errors go to error, so an unreadable directory lists as empty. Symbolic links are
  // left out, so Resolve never matches one by name.
  for (const auto &entry : fs::directory_iterator(directory, error)) {
    if (entry.is_symlink(error)) continue;
    names.push_back(entry.path().filename().string());
  }
  // Sorting keeps directory reads, and the choice among case-folded matches, the same from call to
  // call.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// ---- protocol members ----

struct FileMembers {
  // Works because proto is the File's first member.
  static Volume::File &Of(EFI_FILE_PROTOCOL *This) { return *reinterpret_cast<Volume::File *>(This); }

  static EFI_STATUS EFIAPI Open(EFI_FILE_PROTOCOL *This, EFI_FILE_PROTOCOL **New, CHAR16 *Name, UINT64 Mode,
                                UINT64 Attributes) {
    return Of(This).volume->Open(Of(This), New, Name, Mode, Attributes);
  }
  static EFI_STATUS EFIAPI Close(EFI_FILE_PROTOCOL *This) {
    // Close always succeeds. CloseFile destroys the File, so This must not be used afterward.
    Of(This).volume->CloseFile(&Of(This));
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI Delete(EFI_FILE_PROTOCOL *This) { return Of(This).volume->Delete(Of(This)); }
  static EFI_STATUS EFIAPI Read(EFI_FILE_PROTOCOL *This, UINTN *Size, VOID *Buffer) {
    return Of(This).volume->Read(Of(This), Size, Buffer);
  }
  static EFI_STATUS EFIAPI Write(EFI_FILE_PROTOCOL *This, UINTN *Size, VOID *Buffer) {
    return Of(This).volume->Write(Of(This), Size, Buffer);
  }
  static EFI_STATUS EFIAPI GetPosition(EFI_FILE_PROTOCOL *This, UINT64 *Position) {
    if (Position == nullptr) return EFI_INVALID_PARAMETER;
    if (Of(This).directory) return EFI_UNSUPPORTED;
    *Position = Of(This).position;
    return EFI_SUCCESS;
  }
  static EFI_STATUS EFIAPI SetPosition(EFI_FILE_PROTOCOL *This, UINT64 Position) {
    return Of(This).volume->SetPosition(Of(This), Position);
  }
  static EFI_STATUS EFIAPI GetInfo(EFI_FILE_PROTOCOL *This, const EFI_GUID *Type, UINTN *Size, VOID *Buffer) {
    return Of(This).volume->GetInfo(Of(This), Type, Size, Buffer);
  }
  static EFI_STATUS EFIAPI SetInfo(EFI_FILE_PROTOCOL *This, const EFI_GUID *Type, UINTN Size, VOID *Buffer) {
    return Of(This).volume->SetInfo(Of(This), Type, Size, Buffer);
  }
  static EFI_STATUS EFIAPI Flush(EFI_FILE_PROTOCOL *This) {
    File &file = Of(This);
    if (!file.writable) return EFI_ACCESS_DENIED;
    // Flush writes nothing, because writes go straight to the host file; it only reports the
    // handle and volume state.
    if (file.volume->faults_.writeProtected) return EFI_WRITE_PROTECTED;
    return EFI_SUCCESS;
  }
  using File = Volume::File;

  static EFI_STATUS EFIAPI OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL *This, EFI_FILE_PROTOCOL **Root) {
    // The file system protocol lives in a ProtocolInstance whose self points at the Volume.
    return ProtocolInstance<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, Volume>::From(This)->OpenVolume(Root);
  }
};

// ---- volume ----

Volume::Volume(ProtocolDatabase &protocols, const fs::path &directory, DeviceKind kind, uint8_t port)
    : protocols_(protocols), kind_(kind) {
  std::error_code error;
  // The canonical host path becomes the volume root. If that fails, the failure is reported and
  // the given path is kept.
  directory_ = fs::canonical(directory, error);
  if (error || !fs::is_directory(directory_)) {
    ReportFailure("a volume needs an existing host directory: " + directory.string());
    directory_ = directory;
  }
  fs_.self = this;
  // Sets the revision value and OpenVolume, the only member.
  fs_.proto = {0x00010000, FileMembers::OpenVolume};
  BuildDevicePath(port);
  // The device path goes in before the file system protocol, and both go on handle_.
  protocols_.Install(&handle_, &gEfiDevicePathProtocolGuid, DevicePath());
  protocols_.Install(&handle_, &gEfiSimpleFileSystemProtocolGuid, &fs_.proto);
}

Volume::~Volume() = default;

// Joins the host names under the root directory; an empty list is the root itself.
fs::path Volume::HostOf(const std::vector<std::string> &parts) const {
  fs::path host = directory_;
  for (const std::string &part : parts) host /= part;
  return host;
}

// Walks a name from a directory (or from the root for a leading '\'); every
// step goes through a real, non-link directory below the root.
Volume::Resolved Volume::Resolve(const std::vector<std::string> &base, std::u16string_view name) const {
  Resolved result;
  result.parts = base;
  // A leading backslash restarts from the root.
  if (!name.empty() && name.front() == u'\\') {
    result.parts.clear();
    name.remove_prefix(1);
  }
  std::vector<std::u16string> components = Split(name);
  // exists starts true so the first component is looked up. It stays true while every component is
  // found or skipped.
  result.exists = true;
  for (size_t i = 0; i < components.size(); ++i) {
    const std::u16string &component = components[i];
    bool last = i + 1 == components.size();
    // Only the last name may be missing: any later component, even . or .., makes the whole name
    // not found.
    if (!result.exists) {  // a name below one that does not exist
      result.status = EFI_NOT_FOUND;
      return result;
    }
    // Empty pieces, which come from doubled or trailing backslashes, are skipped along with ".".
    if (component.empty() || component == u".") continue;
    if (component == u"..") {
      if (result.parts.empty()) {  // above the root
        result.status = EFI_INVALID_PARAMETER;
        return result;
      }
      result.parts.pop_back();
      continue;
    }
    if (!ValidComponent(component)) {
      result.status = EFI_INVALID_PARAMETER;
      return result;
    }
    fs::path directory = HostOf(result.parts);
    std::string match;
    for (const std::string &entry : Listing(directory)) {
      if (!SameName(Utf16(entry), component)) continue;
      // Among names equal under Fold, the one spelled exactly like component wins; otherwise the
      // first in sorted order does. Example: with README and readme both listed, readme finds
      // readme and Readme finds README.
      if (match.empty() || entry == Utf8(component)) match = entry;  // an exact match wins
    }
    if (match.empty()) {
      std::error_code error;
      // Listing hides links, so a link with this name looks missing. It is refused here instead of
      // being treated as a missing name.
      if (fs::is_symlink(directory / Utf8(component), error)) {
        result.status = EFI_ACCESS_DENIED;  // links lead out of the volume: never followed
        return result;
      }
      result.exists = false;
      result.missing = Utf8(component);
      continue;
    }
    std::error_code error;
    // Every component but the last must be a directory. symlink_status does not follow links.
    if (!last && !fs::is_directory(fs::symlink_status(directory / match, error))) {
      result.status = EFI_NOT_FOUND;
      return result;
    }
    result.parts.push_back(match);
  }
  return result;
}

// Maps a path given from the volume root to its host path, and only for an entry that exists.
std::optional<fs::path> Volume::HostPath(const std::string &volumePath) const {
  Resolved resolved = Resolve({}, Utf16(volumePath));
  if (resolved.status != EFI_SUCCESS || !resolved.exists) return std::nullopt;
  return HostOf(resolved.parts);
}

// The File is owned by files_, and the returned protocol pointer stays valid until CloseFile
// removes it.
Volume::File *Volume::NewFile(std::vector<std::string> parts, bool directory, bool writable, int fd) {
  auto file = std::make_unique<File>();
  // The revision value, followed by every member in table order.
  file->proto = {0x00010000,
                 FileMembers::Open,
                 FileMembers::Close,
                 FileMembers::Delete,
                 FileMembers::Read,
                 FileMembers::Write,
                 FileMembers::GetPosition,
                 FileMembers::SetPosition,
                 FileMembers::GetInfo,
                 FileMembers::SetInfo,
                 FileMembers::Flush};
  file->volume = this;
  file->parts = std::move(parts);
  file->directory = directory;
  file->writable = writable;
  file->fd = fd;
  file->position = 0;
  files_.push_back(std::move(file));
  return files_.back().get();
}

// Closes the host descriptor and destroys the File; a File not in files_ is left alone.
void Volume::CloseFile(File *file) {
  if (file->fd >= 0) close(file->fd);
  auto it = std::find_if(files_.begin(), files_.end(), [&](const auto &own) { return own.get() == file; });
  if (it != files_.end()) files_.erase(it);
}

EFI_STATUS Volume::OpenVolume(EFI_FILE_PROTOCOL **root) {
  if (root == nullptr) return EFI_INVALID_PARAMETER;
  // openVolumeStatus injects a failure. Otherwise a new root handle opens, and it is writable.
  if (faults_.openVolumeStatus != EFI_SUCCESS) return faults_.openVolumeStatus;
  *root = &NewFile({}, true, true, -1)->proto;
  return EFI_SUCCESS;
}

EFI_STATUS Volume::Open(File &from, EFI_FILE_PROTOCOL **opened, const CHAR16 *name, UINT64 mode,
                        UINT64 attributes) {
  if (opened == nullptr || name == nullptr) return EFI_INVALID_PARAMETER;
  if (mode != kModeRead && mode != kModeReadWrite && mode != kModeCreate) return EFI_INVALID_PARAMETER;
  // Names open relative to a directory handle; a file handle has nothing below it.
  if (!from.directory) return EFI_NOT_FOUND;
  bool writing = (mode & EFI_FILE_MODE_WRITE) != 0;
  // Any writing mode is refused on a write-protected volume, even for an existing file.
  if (writing && faults_.writeProtected) return EFI_WRITE_PROTECTED;

  Resolved resolved = Resolve(from.parts, name);
  if (resolved.status != EFI_SUCCESS) return resolved.status;
  fs::path host = HostOf(resolved.parts);
  if (!resolved.exists) {
    // A missing last name is created only in create mode. An existing one is opened as it is, even
    // in create mode.
    if (mode != kModeCreate) return EFI_NOT_FOUND;
    host /= resolved.missing;
    resolved.parts.push_back(resolved.missing);
    if (attributes & EFI_FILE_DIRECTORY) {
      // A new directory falls through to the lstat below and opens as a directory, like an
      // existing one.
      if (mkdir(host.c_str(), 0755) != 0) return EFI_DEVICE_ERROR;
    } else {
      // O_EXCL and O_NOFOLLOW refuse to open an entry that appeared there meanwhile, and refuse a
      // link.
      int fd = open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
      if (fd < 0) return EFI_DEVICE_ERROR;
      *opened = &NewFile(resolved.parts, false, true, fd)->proto;
      return EFI_SUCCESS;
    }
  }
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0) return EFI_NOT_FOUND;
  if (S_ISDIR(st.st_mode)) {
    *opened = &NewFile(resolved.parts, true, writing, -1)->proto;
    return EFI_SUCCESS;
  }
  // Anything other than a regular file or a directory is refused.
  if (!S_ISREG(st.st_mode)) return EFI_ACCESS_DENIED;
  if (writing && (st.st_mode & S_IWUSR) == 0) return EFI_ACCESS_DENIED;  // read-only file
  int fd = open(host.c_str(), (writing ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return EFI_ACCESS_DENIED;
  *opened = &NewFile(resolved.parts, false, writing, fd)->proto;
  return EFI_SUCCESS;
}

EFI_STATUS Volume::Read(File &file, UINTN *size, VOID *buffer) {
  // A null buffer is accepted only with a zero size.
  if (size == nullptr || (buffer == nullptr && *size != 0)) return EFI_INVALID_PARAMETER;
  if (file.directory) {
    // The listing is read again on each call, so position indexes the sorted names as they are
    // now.
    std::vector<std::string> names = Listing(HostOf(file.parts));
    if (file.position >= names.size()) {
      *size = 0;
      return EFI_SUCCESS;
    }
    std::vector<std::string> parts = file.parts;
    parts.push_back(names[file.position]);
    std::vector<uint8_t> info = MakeInfo(HostOf(parts), names[file.position], false);
    // A buffer that is too small gets the needed size back, and position stays put, so a retry
    // with that size reads the same entry.
    if (*size < info.size()) {
      *size = info.size();
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, info.data(), info.size());
    *size = info.size();
    ++file.position;
    return EFI_SUCCESS;
  }
  struct stat st {};
  fstat(file.fd, &st);
  // A position past the end of the file is an error. At exactly the end, zero bytes are read.
  if (file.position > static_cast<uint64_t>(st.st_size)) return EFI_DEVICE_ERROR;
  UINTN done = 0;
  // pread may return fewer bytes than asked, so it repeats until the request is filled or it
  // returns 0 at end of file.
  while (done < *size) {
    ssize_t got = pread(file.fd, static_cast<uint8_t *>(buffer) + done, *size - done, file.position + done);
    if (got < 0) return EFI_DEVICE_ERROR;
    if (got == 0) break;
    done += static_cast<UINTN>(got);
  }
  file.position += done;
  *size = done;
  return EFI_SUCCESS;
}

EFI_STATUS Volume::Write(File &file, UINTN *size, const VOID *buffer) {
  if (size == nullptr || (buffer == nullptr && *size != 0)) return EFI_INVALID_PARAMETER;
  if (file.directory) return EFI_UNSUPPORTED;
  if (!file.writable) return EFI_ACCESS_DENIED;
  if (faults_.writeProtected) return EFI_WRITE_PROTECTED;
  if (faults_.writeStatus != EFI_SUCCESS) {
    *size = 0;
    return faults_.writeStatus;
  }
  // writeLimit caps the bytes written per call, so the caller sees a short write, reported as
  // success, through *size.
  UINTN wanted = faults_.writeLimit ? std::min(*size, *faults_.writeLimit) : *size;
  UINTN done = 0;
  while (done < wanted) {
    ssize_t put = pwrite(file.fd, static_cast<const uint8_t *>(buffer) + done, wanted - done, file.position + done);
    // On a failed pwrite, bytes already written are kept and counted in *size and position.
    if (put <= 0) {
      *size = done;
      file.position += done;
      return EFI_DEVICE_ERROR;
    }
    done += static_cast<UINTN>(put);
  }
  // While corruptWrites is above zero, each call with data complements the first byte it wrote,
  // after the data is out. position still advances by the full count.
  if (faults_.corruptWrites > 0 && done > 0) {
    --faults_.corruptWrites;
    const uint8_t wrong = static_cast<uint8_t>(~static_cast<const uint8_t *>(buffer)[0]);
    if (pwrite(file.fd, &wrong, 1, file.position) != 1) return EFI_DEVICE_ERROR;
  }
  file.position += done;
  *size = done;
  return EFI_SUCCESS;
}

EFI_STATUS Volume::SetPosition(File &file, UINT64 position) {
  if (file.directory) {
    // A directory can only be rewound to its first entry.
    if (position != 0) return EFI_UNSUPPORTED;
    file.position = 0;
    return EFI_SUCCESS;
  }
  if (position == kEndOfFile) {
    struct stat st {};
    fstat(file.fd, &st);
    // The end-of-file value moves to the current host size. Any other value, even one past the
    // end, is stored as given.
    position = static_cast<UINT64>(st.st_size);
  }
  file.position = position;
  return EFI_SUCCESS;
}

EFI_STATUS Volume::Delete(File &file) {
  // The root, a handle not opened for writing, a write-protected volume, or the deleteFails fault
  // each make the delete fail.
  bool refused = faults_.deleteFails || faults_.writeProtected || !file.writable || file.parts.empty();
  // The host path is taken before CloseFile destroys the File.
  fs::path host = HostOf(file.parts);
  CloseFile(&file);  // Delete closes the handle whatever happens
  if (refused) return EFI_WARN_DELETE_FAILURE;
  // remove deletes a file or an empty directory.
  if (remove(host.c_str()) != 0) return EFI_WARN_DELETE_FAILURE;  // a directory that is not empty, ...
  return EFI_SUCCESS;
}

EFI_STATUS Volume::GetInfo(File &file, const EFI_GUID *type, UINTN *size, VOID *buffer) {
  if (type == nullptr || size == nullptr) return EFI_INVALID_PARAMETER;
  if (!(*type == gEfiFileInfoGuid)) return EFI_UNSUPPORTED;
  std::vector<uint8_t> info =
      MakeInfo(HostOf(file.parts), file.parts.empty() ? std::string() : file.parts.back(), file.parts.empty());
  // A null buffer is treated like one that is too small, so a size query can pass null.
  if (*size < info.size() || buffer == nullptr) {
    *size = info.size();
    return EFI_BUFFER_TOO_SMALL;
  }
  std::memcpy(buffer, info.data(), info.size());
  *size = info.size();
  return EFI_SUCCESS;
}

// Only the file size can change (truncate or extend); the name and the
// directory bit must stay as they are.
EFI_STATUS Volume::SetInfo(File &file, const EFI_GUID *type, UINTN size, const VOID *buffer) {
  if (type == nullptr || buffer == nullptr) return EFI_INVALID_PARAMETER;
  if (!(*type == gEfiFileInfoGuid)) return EFI_UNSUPPORTED;
  // The buffer must hold at least the fixed part and one terminator.
  if (size < offsetof(EFI_FILE_INFO, FileName) + sizeof(CHAR16)) return EFI_BAD_BUFFER_SIZE;
  EFI_FILE_INFO info;
  std::memcpy(&info, buffer, offsetof(EFI_FILE_INFO, FileName));
  std::u16string name;
  // Reads the name up to its terminator or the end of the buffer, copying each unit because the
  // buffer may be unaligned.
  for (size_t offset = offsetof(EFI_FILE_INFO, FileName); offset + 1 < size; offset += 2) {
    CHAR16 ch;
    std::memcpy(&ch, static_cast<const uint8_t *>(buffer) + offset, sizeof ch);
    if (ch == 0) break;
    name += ch;
  }
  std::u16string current = file.parts.empty() ? std::u16string() : Utf16(file.parts.back());
  // The name must match the current one under Fold; the root's name is empty.
  if (!SameName(name, current)) return EFI_UNSUPPORTED;  // renaming is not simulated
  if (((info.Attribute & EFI_FILE_DIRECTORY) != 0) != file.directory) return EFI_ACCESS_DENIED;
  if (file.directory) return EFI_SUCCESS;
  struct stat st {};
  fstat(file.fd, &st);
  // An unchanged size succeeds even on a read-only handle; only a real change needs write access.
  if (info.FileSize == static_cast<UINT64>(st.st_size)) return EFI_SUCCESS;
  if (!file.writable) return EFI_ACCESS_DENIED;
  if (faults_.writeProtected) return EFI_WRITE_PROTECTED;
  // ftruncate shortens the file or extends it with zero bytes.
  if (ftruncate(file.fd, static_cast<off_t>(info.FileSize)) != 0) return EFI_DEVICE_ERROR;
  return EFI_SUCCESS;
}

// ---- device path ----

namespace {

// Hardware controller node (type 1, sub-type 5): eMMC paths carry one.
#pragma pack(push, 1)
struct ControllerNode {
  EFI_DEVICE_PATH_PROTOCOL Header;
  UINT32 ControllerNumber;
};
#pragma pack(pop)
// A 4-byte header plus a 32-bit controller number, with packing leaving no padding.
static_assert(sizeof(ControllerNode) == 8);

// Appends a node with its header filled in.
template <typename Node>
void AppendNode(std::vector<uint8_t> &path, const Node &node, UINT8 type, UINT8 subType) {
  // Copies the node's bytes, then overwrites the first four with type, sub-type and a
  // little-endian length whose high byte is 0, so every node must be under 256 bytes.
  size_t at = path.size();
  path.resize(at + sizeof(Node));
  std::memcpy(&path[at], &node, sizeof(Node));
  path[at] = type;
  path[at + 1] = subType;
  path[at + 2] = static_cast<uint8_t>(sizeof(Node));
  path[at + 3] = 0;
}

struct KindLayout {
  DeviceKind kind;
  UINT8 pciDevice;
  UINT8 pciFunction;
};
// Gives the PCI device and function for each kind's controller. BuildDevicePath needs an entry for
// every kind it is given.
constexpr KindLayout kLayouts[] = {
    {DeviceKind::Usb, 0x14, 0}, {DeviceKind::Nvme, 0x1D, 0}, {DeviceKind::Sata, 0x17, 0},
    {DeviceKind::Atapi, 0x1F, 2}, {DeviceKind::Emmc, 0x1A, 0},
};

}  // namespace

void Volume::BuildDevicePath(uint8_t port) {
  // kind_ must appear in kLayouts, because the search result is dereferenced directly.
  const KindLayout &layout = *std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                           [&](const KindLayout &l) { return l.kind == kind_; });
  AppendNode(path_, ACPI_HID_DEVICE_PATH{{}, 0x0A0341D0 /* PNP0A03 */, 0}, ACPI_DEVICE_PATH, ACPI_DP);
  // PCI_DEVICE_PATH lists the function before the device.
  AppendNode(path_, PCI_DEVICE_PATH{{}, layout.pciFunction, layout.pciDevice}, HARDWARE_DEVICE_PATH, HW_PCI_DP);
  switch (kind_) {
    case DeviceKind::Usb:
      AppendNode(path_, USB_DEVICE_PATH{{}, port, 0}, MESSAGING_DEVICE_PATH, MSG_USB_DP);
      break;
    case DeviceKind::Nvme:
      // Namespace identifiers start at 1, so port 0 gives namespace 1.
      AppendNode(path_, NVME_NAMESPACE_DEVICE_PATH{{}, 1u + port, 0}, MESSAGING_DEVICE_PATH, MSG_NVME_NAMESPACE_DP);
      break;
    case DeviceKind::Sata:
      // 0xFFFF in the port-multiplier field marks a device attached directly.
      AppendNode(path_, SATA_DEVICE_PATH{{}, port, 0xFFFF, 0}, MESSAGING_DEVICE_PATH, MSG_SATA_DP);
      break;
    case DeviceKind::Atapi:
      // The port splits into the first two fields: port 3 gives 1 and 1, and port 2 gives 1 and 0.
      AppendNode(path_, ATAPI_DEVICE_PATH{{}, static_cast<UINT8>(port / 2), static_cast<UINT8>(port % 2), 0},
                 MESSAGING_DEVICE_PATH, MSG_ATAPI_DP);
      break;
    case DeviceKind::Emmc:
      AppendNode(path_, EMMC_DEVICE_PATH{{}, port}, MESSAGING_DEVICE_PATH, MSG_EMMC_DP);
      // eMMC paths carry the controller node right after the eMMC node.
      AppendNode(path_, ControllerNode{{}, 0}, HARDWARE_DEVICE_PATH, 0x05);
      break;
  }
  HARDDRIVE_DEVICE_PATH partition{};
  partition.PartitionNumber = 1;
  partition.PartitionStart = 0x800;
  partition.PartitionSize = 0x100000;
  // The signature bytes vary with both port and kind, so volumes on different ports get different
  // partition signatures and so different device paths.
  for (int i = 0; i < 16; ++i) partition.Signature[i] = static_cast<UINT8>(0x50 + i * 7 + port * 3 + static_cast<int>(kind_));
  partition.MBRType = 2;        // GPT
  partition.SignatureType = 2;  // GUID
  AppendNode(path_, partition, MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP);
  // The end node closes the path, and the protocol database's PathBytes stops its walk there.
  AppendNode(path_, EFI_DEVICE_PATH_PROTOCOL{}, END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE);
}

}  // namespace sim
