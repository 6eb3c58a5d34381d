/*
 * Keeps the handle and protocol database. Each handle is the address of a heap HandleRecord owned
 * by handles_, and each record lists its protocols in install order as pairs of an interned GUID
 * pointer and an interface pointer. Every query first turns a handle back into its record by
 * scanning handles_, so a handle is valid only while its record is in that vector. Install,
 * Reinstall and Uninstall edit the entries, and the lookups read them in creation order.
 * LocateHandleBuffer and ProtocolsPerHandle hand out arrays from arena_'s pool, and
 * LocateDevicePath matches stored device paths byte for byte as prefixes of a caller's path.
 */
#include "sim/uefi/protocol_db.h"

#include <algorithm>
#include <cstring>

#include "sim/uefi/arena.h"
#include "uefi/protocols/device_path.h"

namespace sim {

// A handle is the address of its HandleRecord, so lookup compares pointers in a linear scan. A
// pointer not found among handles_ answers null, and that includes one whose record Uninstall has
// destroyed.
ProtocolDatabase::HandleRecord *ProtocolDatabase::Record(EFI_HANDLE handle) const {
  if (handle == nullptr) return nullptr;
  for (const auto &record : handles_)
    if (record.get() == handle) return record.get();
  return nullptr;
}

// Returns one stored copy per distinct GUID, so equal GUIDs installed on different handles share
// one address. guids_ is a deque that never shrinks, so push_back leaves earlier addresses valid;
// ProtocolsPerHandle relies on that when it hands these pointers out.
const EFI_GUID *ProtocolDatabase::Intern(const EFI_GUID &guid) {
  for (const EFI_GUID &known : guids_)
    if (known == guid) return &known;
  guids_.push_back(guid);
  return &guids_.back();
}

bool ProtocolDatabase::IsHandle(EFI_HANDLE handle) const { return Record(handle) != nullptr; }

// Returns the first entry of the record whose GUID equals protocol, or null for an unknown handle
// or a missing protocol.
const ProtocolDatabase::Entry *ProtocolDatabase::FindEntry(EFI_HANDLE handle, const EFI_GUID &protocol) const {
  HandleRecord *record = Record(handle);
  if (record == nullptr) return nullptr;
  for (const Entry &entry : record->protocols)
    if (*entry.guid == protocol) return &entry;
  return nullptr;
}

VOID *ProtocolDatabase::Find(EFI_HANDLE handle, const EFI_GUID &protocol) const {
  const Entry *entry = FindEntry(handle, protocol);
  return entry == nullptr ? nullptr : entry->interface;
}

std::vector<EFI_HANDLE> ProtocolDatabase::Handles() const {
  std::vector<EFI_HANDLE> all;
  for (const auto &record : handles_) all.push_back(record.get());
  return all;
}

// A handle appears here at most once, because Install refuses a second entry of the same GUID on
// one handle.
std::vector<EFI_HANDLE> ProtocolDatabase::HandlesWith(const EFI_GUID &protocol) const {
  std::vector<EFI_HANDLE> found;
  for (const auto &record : handles_)
    for (const Entry &entry : record->protocols)
      if (*entry.guid == protocol) found.push_back(record.get());
  return found;
}

// Counts handles that carry protocol, which equals the entry count only because of that
// one-per-handle rule.
size_t ProtocolDatabase::CountInstalled(const EFI_GUID &protocol) const { return HandlesWith(protocol).size(); }

// With *handle null, a new record is appended and its address is written back as the handle. With
// *handle set, the record must exist and must not already carry protocol; on refusal nothing
// changes. A null interface is stored like any other.
EFI_STATUS ProtocolDatabase::Install(EFI_HANDLE *handle, const EFI_GUID *protocol, VOID *interface) {
  if (handle == nullptr || protocol == nullptr) return EFI_INVALID_PARAMETER;
  HandleRecord *record = nullptr;
  if (*handle != nullptr) {
    record = Record(*handle);
    if (record == nullptr || FindEntry(*handle, *protocol) != nullptr) return EFI_INVALID_PARAMETER;
  } else {
    handles_.push_back(std::make_unique<HandleRecord>());
    record = handles_.back().get();
    *handle = record;
  }
  // Entries keep install order, which ProtocolsPerHandle reports as it is.
  record->protocols.push_back({Intern(*protocol), interface});
  return EFI_SUCCESS;
}

// Only an entry whose GUID and current interface both match is changed, in place, so its position
// in the list is kept. A wrong oldInterface answers EFI_NOT_FOUND.
EFI_STATUS ProtocolDatabase::Reinstall(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *oldInterface,
                                       VOID *newInterface) {
  HandleRecord *record = Record(handle);
  if (record == nullptr || protocol == nullptr) return EFI_INVALID_PARAMETER;
  for (Entry &entry : record->protocols) {
    if (*entry.guid == *protocol && entry.interface == oldInterface) {
      entry.interface = newInterface;
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS ProtocolDatabase::Uninstall(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *interface) {
  HandleRecord *record = Record(handle);
  if (record == nullptr || protocol == nullptr) return EFI_INVALID_PARAMETER;
  auto &list = record->protocols;
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Entry &e) { return *e.guid == *protocol && e.interface == interface; });
  if (it == list.end()) return EFI_NOT_FOUND;
  list.erase(it);
  // Once a record has no protocols it is erased and freed. The handle value then fails Record, and
  // every later call treats it as invalid.
  if (list.empty())
    handles_.erase(std::find_if(handles_.begin(), handles_.end(), [&](const auto &r) { return r.get() == record; }));
  return EFI_SUCCESS;
}

// *interface is cleared before the handle and protocol are checked, so the caller sees null on
// every failure past the first check. An unknown handle answers EFI_INVALID_PARAMETER; a known
// handle without the protocol answers EFI_UNSUPPORTED.
EFI_STATUS ProtocolDatabase::Handle(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface) const {
  if (interface == nullptr) return EFI_INVALID_PARAMETER;
  *interface = nullptr;
  if (Record(handle) == nullptr || protocol == nullptr) return EFI_INVALID_PARAMETER;
  const Entry *entry = FindEntry(handle, *protocol);
  if (entry == nullptr) return EFI_UNSUPPORTED;
  *interface = entry->interface;
  return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::Open(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface, EFI_HANDLE,
                                  EFI_HANDLE, UINT32 attributes) const {
  // Only the three attribute values that amount to a plain lookup are served. agent and controller
  // are ignored, so no open is recorded.
  switch (attributes) {
    case EFI_OPEN_PROTOCOL_GET_PROTOCOL:
    case EFI_OPEN_PROTOCOL_BY_HANDLE_PROTOCOL:
      return Handle(handle, protocol, interface);
    case EFI_OPEN_PROTOCOL_TEST_PROTOCOL: {
      // TEST_PROTOCOL writes nothing back, so the caller's interface argument may be null.
      VOID *ignored = nullptr;
      return Handle(handle, protocol, &ignored);
    }
    default:
      return EFI_UNSUPPORTED;  // driver-model opens are not simulated
  }
}

// With no open records kept, closing only checks that the handle carries the protocol.
EFI_STATUS ProtocolDatabase::Close(EFI_HANDLE handle, const EFI_GUID *protocol, EFI_HANDLE, EFI_HANDLE) const {
  if (Record(handle) == nullptr || protocol == nullptr) return EFI_INVALID_PARAMETER;
  return FindEntry(handle, *protocol) != nullptr ? EFI_SUCCESS : EFI_NOT_FOUND;
}

// Answers the first matching entry in handle creation order, so the oldest handle with the
// protocol wins.
EFI_STATUS ProtocolDatabase::Locate(const EFI_GUID *protocol, VOID **interface) const {
  if (protocol == nullptr || interface == nullptr) return EFI_INVALID_PARAMETER;
  *interface = nullptr;
  for (const auto &record : handles_) {
    for (const Entry &entry : record->protocols) {
      if (*entry.guid == *protocol) {
        *interface = entry.interface;
        return EFI_SUCCESS;
      }
    }
  }
  return EFI_NOT_FOUND;
}

// Any type other than AllHandles is treated as ByProtocol. Both callers reject other types and a
// null protocol before calling this.
std::vector<EFI_HANDLE> ProtocolDatabase::Matching(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol) const {
  return type == AllHandles ? Handles() : HandlesWith(*protocol);
}

EFI_STATUS ProtocolDatabase::LocateHandle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, UINTN *bufferSize,
                                          EFI_HANDLE *buffer) const {
  if (bufferSize == nullptr || (type == ByProtocol && protocol == nullptr)) return EFI_INVALID_PARAMETER;
  if (type != AllHandles && type != ByProtocol) return EFI_INVALID_PARAMETER;
  std::vector<EFI_HANDLE> found = Matching(type, protocol);
  // No match returns EFI_NOT_FOUND before *bufferSize is touched.
  if (found.empty()) return EFI_NOT_FOUND;
  // Example: three 8-byte handles need 24 bytes, so a caller passing 16 gets 24 back with
  // EFI_BUFFER_TOO_SMALL. buffer is checked only once the size suffices, so a size query may pass
  // a null buffer.
  UINTN needed = found.size() * sizeof(EFI_HANDLE);
  if (*bufferSize < needed) {
    *bufferSize = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  if (buffer == nullptr) return EFI_INVALID_PARAMETER;
  std::memcpy(buffer, found.data(), needed);
  *bufferSize = needed;
  return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, UINTN *count,
                                                EFI_HANDLE **buffer) const {
  // The outputs are cleared before the search, so every failure after these argument checks leaves
  // a zero count and a null buffer.
  if (count == nullptr || buffer == nullptr || (type == ByProtocol && protocol == nullptr)) return EFI_INVALID_PARAMETER;
  if (type != AllHandles && type != ByProtocol) return EFI_INVALID_PARAMETER;
  *count = 0;
  *buffer = nullptr;
  std::vector<EFI_HANDLE> found = Matching(type, protocol);
  if (found.empty()) return EFI_NOT_FOUND;
  VOID *pool = nullptr;
  // The array comes from arena_'s pool, so the caller releases it with FreePool.
  EFI_STATUS status = arena_.AllocatePool(EfiBootServicesData, found.size() * sizeof(EFI_HANDLE), &pool);
  if (EFI_ERROR(status)) return status;
  std::memcpy(pool, found.data(), found.size() * sizeof(EFI_HANDLE));
  *count = found.size();
  *buffer = static_cast<EFI_HANDLE *>(pool);
  return EFI_SUCCESS;
}

EFI_STATUS ProtocolDatabase::ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID ***buffer, UINTN *count) const {
  HandleRecord *record = Record(handle);
  if (record == nullptr || buffer == nullptr || count == nullptr) return EFI_INVALID_PARAMETER;
  VOID *pool = nullptr;
  // A stored handle always has at least one protocol, since Uninstall drops empty records, so this
  // allocation is never zero bytes.
  EFI_STATUS status = arena_.AllocatePool(EfiBootServicesData, record->protocols.size() * sizeof(EFI_GUID *), &pool);
  if (EFI_ERROR(status)) return status;
  auto **guids = static_cast<EFI_GUID **>(pool);
  // The array holds pointers into guids_, not copies; the const_cast only matches the output type.
  for (size_t i = 0; i < record->protocols.size(); ++i) guids[i] = const_cast<EFI_GUID *>(record->protocols[i].guid);
  *buffer = guids;
  *count = record->protocols.size();
  return EFI_SUCCESS;
}

namespace {

// A node's length is two little-endian bytes: Length[0] 0x12 with Length[1] 0 gives 18.
size_t NodeLength(const EFI_DEVICE_PATH_PROTOCOL *node) { return node->Length[0] | (node->Length[1] << 8); }
bool IsEnd(const EFI_DEVICE_PATH_PROTOCOL *node) {
  return node->Type == END_DEVICE_PATH_TYPE && node->SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE;
}

// Bytes of a device path before its end node.
size_t PathBytes(const EFI_DEVICE_PATH_PROTOCOL *path) {
  size_t total = 0;
  auto *bytes = reinterpret_cast<const uint8_t *>(path);
  while (!IsEnd(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(bytes + total))) {
    size_t length = NodeLength(reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL *>(bytes + total));
    // A length shorter than a node header would leave the walk in place forever, so the walk stops
    // there and counts only the nodes before it.
    if (length < sizeof(EFI_DEVICE_PATH_PROTOCOL)) break;
    total += length;
  }
  return total;
}

}  // namespace

// The handle whose device path is the longest prefix (whole nodes) of *path.
EFI_STATUS ProtocolDatabase::LocateDevicePath(const EFI_GUID *protocol, EFI_DEVICE_PATH_PROTOCOL **path,
                                              EFI_HANDLE *device) const {
  if (protocol == nullptr || path == nullptr || *path == nullptr || device == nullptr) return EFI_INVALID_PARAMETER;
  // The lengths exclude the end node, so a stored path can match whether or not the caller's path
  // continues past it.
  size_t wanted = PathBytes(*path);
  size_t best = 0;
  EFI_HANDLE bestHandle = nullptr;
  for (EFI_HANDLE handle : HandlesWith(*protocol)) {
    auto *own = static_cast<EFI_DEVICE_PATH_PROTOCOL *>(Find(handle, gEfiDevicePathProtocolGuid));
    if (own == nullptr) continue;
    size_t size = PathBytes(own);
    // A stored path matches when its bytes before its end node equal the caller's leading bytes.
    // Stored paths are made of whole nodes, so each match ends on a node boundary.
    if (size > wanted || std::memcmp(own, *path, size) != 0) continue;
    // Strict greater-than keeps the earliest-created handle among equal lengths. A zero-length
    // stored path can still win when nothing longer matches.
    if (bestHandle == nullptr || size > best) {
      best = size;
      bestHandle = handle;
    }
  }
  if (bestHandle == nullptr) return EFI_NOT_FOUND;
  *device = bestHandle;
  *path = reinterpret_cast<EFI_DEVICE_PATH_PROTOCOL *>(reinterpret_cast<uint8_t *>(*path) + best);
  return EFI_SUCCESS;
}

}  // namespace sim
