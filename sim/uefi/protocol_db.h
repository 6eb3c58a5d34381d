// The handle and protocol database behind the protocol boot services.
// Handles are kept in creation order, which is the order LocateHandle and
// LocateHandleBuffer answer in.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "uefi/system_table.h"

namespace sim {

class Arena;

class ProtocolDatabase {
 public:
  explicit ProtocolDatabase(Arena &arena) : arena_(arena) {}
  ProtocolDatabase(const ProtocolDatabase &) = delete;
  ProtocolDatabase &operator=(const ProtocolDatabase &) = delete;

  // Boot-service semantics. *handle NULL creates a new handle; the same GUID
  // twice on one handle answers EFI_INVALID_PARAMETER. A handle whose last
  // protocol is uninstalled goes away.
  EFI_STATUS Install(EFI_HANDLE *handle, const EFI_GUID *protocol, VOID *interface);
  EFI_STATUS Reinstall(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *oldInterface, VOID *newInterface);
  EFI_STATUS Uninstall(EFI_HANDLE handle, const EFI_GUID *protocol, VOID *interface);
  EFI_STATUS Handle(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface) const;
  EFI_STATUS Open(EFI_HANDLE handle, const EFI_GUID *protocol, VOID **interface, EFI_HANDLE agent,
                  EFI_HANDLE controller, UINT32 attributes) const;
  EFI_STATUS Close(EFI_HANDLE handle, const EFI_GUID *protocol, EFI_HANDLE agent, EFI_HANDLE controller) const;
  EFI_STATUS Locate(const EFI_GUID *protocol, VOID **interface) const;  // first handle's
  EFI_STATUS LocateHandle(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, UINTN *bufferSize,
                          EFI_HANDLE *buffer) const;
  EFI_STATUS LocateHandleBuffer(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol, UINTN *count,
                                EFI_HANDLE **buffer) const;  // buffer from pool
  EFI_STATUS ProtocolsPerHandle(EFI_HANDLE handle, EFI_GUID ***buffer, UINTN *count) const;  // from pool
  EFI_STATUS LocateDevicePath(const EFI_GUID *protocol, EFI_DEVICE_PATH_PROTOCOL **path, EFI_HANDLE *device) const;

  // For tests and tools.
  bool IsHandle(EFI_HANDLE handle) const;
  std::vector<EFI_HANDLE> Handles() const;                              // all, in creation order
  std::vector<EFI_HANDLE> HandlesWith(const EFI_GUID &protocol) const;  // in creation order
  VOID *Find(EFI_HANDLE handle, const EFI_GUID &protocol) const;        // NULL when absent
  size_t CountInstalled(const EFI_GUID &protocol) const;

 private:
  struct Entry {
    const EFI_GUID *guid;  // interned, stable for ProtocolsPerHandle
    VOID *interface;
  };
  struct HandleRecord {
    std::vector<Entry> protocols;
  };

  HandleRecord *Record(EFI_HANDLE handle) const;
  const Entry *FindEntry(EFI_HANDLE handle, const EFI_GUID &protocol) const;
  const EFI_GUID *Intern(const EFI_GUID &guid);
  std::vector<EFI_HANDLE> Matching(EFI_LOCATE_SEARCH_TYPE type, const EFI_GUID *protocol) const;

  Arena &arena_;
  std::vector<std::unique_ptr<HandleRecord>> handles_;  // creation order
  std::deque<EFI_GUID> guids_;
};

}  // namespace sim
