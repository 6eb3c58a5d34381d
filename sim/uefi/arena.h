// The simulated physical memory: one mapping at fixed low host addresses, so
// that a physical address below 4 GiB is also a valid host pointer and the
// driver never translates addresses.
//
//   00010000h .. 0FFFFFFFh   pages (AllocatePages), minus the legacy area
//   000E0000h .. 000FFFFFh   legacy area (RSDP and the like), never allocated
//   10000000h .. 6FFFFFFFh   pool (AllocatePool), red zones around each block
//
// Everything stays below 7FFF8000h, where AddressSanitizer's shadow begins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "uefi/system_table.h"

namespace sim {

inline constexpr uint64_t kArenaBase = 0x10000;
inline constexpr uint64_t kPagesLimit = 0x10000000;  // pages lie below 256 MiB
inline constexpr uint64_t kPoolBase = 0x10000000;
inline constexpr uint64_t kPoolLimit = 0x70000000;
inline constexpr uint64_t kLegacyBase = 0xE0000;
inline constexpr uint64_t kLegacyLimit = 0x100000;
inline constexpr uint64_t kPoolRedZone = 32;  // bytes on each side of a block

// Allocation failures a test can switch on: after the given number of
// further successful allocations, each one answers EFI_OUT_OF_RESOURCES.
struct MemoryFaults {
  std::optional<uint64_t> poolAllocationsLeft;
  std::optional<uint64_t> pageAllocationsLeft;
};

class Arena {
 public:
  Arena();  // maps the arena; prints and aborts when it cannot
  ~Arena();
  Arena(const Arena &) = delete;
  Arena &operator=(const Arena &) = delete;

  // Boot-service semantics (the tables call these).
  EFI_STATUS AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, UINTN pages,
                           EFI_PHYSICAL_ADDRESS *memory);
  EFI_STATUS FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages);
  EFI_STATUS AllocatePool(EFI_MEMORY_TYPE poolType, UINTN size, VOID **buffer);
  EFI_STATUS FreePool(VOID *buffer);

  MemoryFaults &Faults() { return faults_; }

  // Pages and pool blocks the code under test holds (allocated through boot
  // services and not freed): compare before and after to prove no leak.
  uint64_t PagesInUse() const;
  uint64_t PoolBlocksInUse() const;
  uint64_t PoolBytesInUse() const;
  // Pages and pool bytes together, and the most they reached since the last
  // ResetPeak (or since the arena was made).
  uint64_t BytesInUse() const { return clientPages_ * 4096 + poolBytes_; }
  uint64_t PeakBytesInUse() const { return peakBytes_; }
  void ResetPeak() { peakBytes_ = BytesInUse(); }

  // While on, the contents of every block the client frees (pool or pages)
  // are kept, as they were at the free, so a test can search them.
  void KeepFreedContents(bool keep) { keepFreed_ = keep; }
  const std::vector<std::vector<uint8_t>> &FreedContents() const { return freedContents_; }

  // Freed pool ranges are reused once this many bytes were handed out from
  // the pool's start (default: the whole pool). A long-running client, such
  // as a fuzz target, shortens it so that its blocks land on pages already
  // touched instead of fresh ones.
  void SetPoolBumpBytes(uint64_t bytes) { poolBump_ = bytes; }

  // Platform-owned memory (ACPI tables, loaded images): pages below the given
  // limit that are not counted as the client's and that the client cannot free.
  // Answers 0 when no room is left (after reporting a failure).
  uint64_t AllocatePlatformPages(uint64_t bytes, uint64_t maxAddress = kPagesLimit - 1,
                                 EFI_MEMORY_TYPE type = EfiBootServicesData);
  void FreePlatformPages(uint64_t address, uint64_t bytes);

  // Raw access by physical address; the range must lie in the arena.
  void Write(uint64_t address, std::span<const uint8_t> bytes);
  std::vector<uint8_t> Read(uint64_t address, uint64_t length) const;
  static void *Pointer(uint64_t address) { return reinterpret_cast<void *>(address); }

  // True when [address, address + length) lies in the arena.
  static bool Contains(uint64_t address, uint64_t length);

 private:
  enum class PageState : uint8_t { Free, Client, Platform, Reserved };
  struct PoolBlock {
    uint64_t size;
    uint64_t start;  // of the block with its red zones
    uint64_t total;
    EFI_MEMORY_TYPE type;
  };

  uint64_t FindFreeRun(uint64_t pages, uint64_t maxAddress) const;
  bool RunIsFree(uint64_t address, uint64_t pages) const;
  void MarkPages(uint64_t address, uint64_t pages, PageState state);
  void FreeRun(uint64_t address, uint64_t pages);
  uint64_t TakePoolRange(uint64_t total);
  uint64_t BumpPoolRange(uint64_t total);
  void ReleasePoolRange(uint64_t start, uint64_t total);
  void CheckRedZones(uint64_t user, const PoolBlock &block);
  static bool TakeAllowance(std::optional<uint64_t> &left);

  std::vector<PageState> pages_;  // one per 4 KiB page from address 0
  uint64_t clientPages_ = 0;
  uint64_t poisonedPagesLow_ = kPagesLimit;  // extent of page poisoning, undone at the end
  uint64_t poisonedPagesHigh_ = 0;
  std::map<uint64_t, PoolBlock> live_;       // user address -> block
  std::map<uint64_t, uint64_t> freedUser_;   // user addresses once handed out -> size
  std::map<uint64_t, uint64_t> freeRanges_;  // reusable pool ranges, start -> length
  uint64_t poolTop_ = kPoolBase;
  uint64_t poolBump_ = kPoolLimit - kPoolBase;
  uint64_t poolBytes_ = 0;
  uint64_t peakBytes_ = 0;
  bool keepFreed_ = false;
  std::vector<std::vector<uint8_t>> freedContents_;
  MemoryFaults faults_;
};

}  // namespace sim
