/*
 * Simulates physical memory with one anonymous mapping placed at the very addresses it models, so
 * a physical address is also a host address. Page-level memory below kPagesLimit is tracked one
 * state per page, and allocations take the highest free run under a ceiling. Pool blocks come from
 * a bump region and later from first-fit, coalesced freed ranges, each wrapped in red zones. Freed
 * memory is poisoned for AddressSanitizer and large freed ranges go back to the OS. Misuse is
 * reported through ReportFailure and an error status. Allowances in faults_ let tests make
 * allocations fail, and since the address range is fixed only one arena can exist at a time.
 */
#include "sim/uefi/arena.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "sim/uefi/asan.h"
#include "sim/uefi/failure.h"

#ifndef MAP_FIXED_NOREPLACE
// With this flag mmap refuses to replace an existing mapping. If a kernel ignores it, the mapping
// may land elsewhere, which the constructor catches.
#define MAP_FIXED_NOREPLACE 0x100000
#endif

namespace sim {
namespace {

constexpr uint64_t kPage = EFI_PAGE_SIZE;
// One mapping covers both the page region and the pool, up to kPoolLimit.
constexpr uint64_t kArenaLength = kPoolLimit - kArenaBase;
constexpr uint8_t kFreshFill = 0xAF;    // new memory is not zero in real firmware either
constexpr uint8_t kRedZoneFill = 0xFD;  // checked at FreePool when ASan is off
constexpr uint64_t kPoolAlign = 16;
constexpr uint64_t kReleaseThreshold = 64 * 1024;  // give big freed ranges back to the OS

static_assert(kPoolLimit <= 0x7FFF8000, "AddressSanitizer's shadow starts at 7FFF8000h");

std::string Hex(uint64_t value) {
  std::ostringstream out;
  out << std::hex << std::uppercase << value << 'h';
  return out.str();
}

// Rejects conventional and persistent memory. Accepts the standard types below EfiMaxMemoryType,
// plus values from 70000000h up, the range UEFI leaves to OEMs and OS loaders.
bool ValidMemoryType(EFI_MEMORY_TYPE type) {
  uint32_t t = type;
  if (t == EfiConventionalMemory || t == EfiPersistentMemory) return false;
  return t < EfiMaxMemoryType || t >= 0x70000000;
}

void ReleaseToOs(uint64_t start, uint64_t length) {
  // Start is rounded up and the end rounded down, so neighbours sharing a partial page keep their
  // bytes. For example, start 1000800h with length 12000h gives 1001000h..1012000h, which is 68
  // KiB and so at or above the threshold.
  uint64_t first = (start + kPage - 1) & ~(kPage - 1);
  uint64_t end = (start + length) & ~(kPage - 1);
  // On a private anonymous mapping, MADV_DONTNEED makes later reads of these pages return zeros.
  if (end > first && end - first >= kReleaseThreshold)
    madvise(reinterpret_cast<void *>(first), end - first, MADV_DONTNEED);
}

}  // namespace

Arena::Arena() : pages_(kPagesLimit / kPage, PageState::Free) {
  void *want = reinterpret_cast<void *>(kArenaBase);
  void *got = mmap(want, kArenaLength, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE | MAP_NORESERVE, -1, 0);
  // Covers both outright failure and a mapping placed at another address.
  if (got != want) {
    int error = errno;
    if (got != MAP_FAILED) munmap(got, kArenaLength);
    std::fprintf(stderr,
                 "simulated platform: cannot map the physical arena at %llXh..%llXh (%s); "
                 "is another Platform alive, or is the range taken?\n",
                 static_cast<unsigned long long>(kArenaBase), static_cast<unsigned long long>(kPoolLimit - 1),
                 got == MAP_FAILED ? std::strerror(error) : "mapped elsewhere");
    std::abort();
  }
  // Large pages where the host allows them: a run touches tens of MiB of
  // pool, and taking them 4 KiB at a time costs more than filling them.
  madvise(want, kArenaLength, MADV_HUGEPAGE);
  // Pages below kArenaBase are never free, so FindFreeRun cannot return address 0, and 0 can mean
  // "none".
  for (uint64_t page = 0; page < kArenaBase / kPage; ++page) pages_[page] = PageState::Reserved;
  MarkPages(kLegacyBase, (kLegacyLimit - kLegacyBase) / kPage, PageState::Reserved);
}

Arena::~Arena() {
  // The shadow outlives the mapping; clear what was poisoned so that a later
  // arena at the same addresses starts clean.
  if (poisonedPagesHigh_ > poisonedPagesLow_) Unpoison(poisonedPagesLow_, poisonedPagesHigh_ - poisonedPagesLow_);
  Unpoison(kPoolBase, poolTop_ - kPoolBase);
  munmap(reinterpret_cast<void *>(kArenaBase), kArenaLength);
}

bool Arena::Contains(uint64_t address, uint64_t length) {
  // Written as length ≤ limit − address so the sum cannot overflow. An address exactly at
  // kPoolLimit is accepted for a length of 0.
  return address >= kArenaBase && address <= kPoolLimit && length <= kPoolLimit - address;
}

// An empty allowance means unlimited. Otherwise each call uses one, so an allowance of 2 grants
// two calls and refuses the third.
bool Arena::TakeAllowance(std::optional<uint64_t> &left) {
  if (!left) return true;
  if (*left == 0) return false;
  --*left;
  return true;
}

// ---- pages ----

bool Arena::RunIsFree(uint64_t address, uint64_t pages) const {
  // The page count is bounded first, so pages * kPage cannot overflow in the comparison that
  // follows.
  if (address % kPage != 0 || address < kArenaBase || pages > kPagesLimit / kPage ||
      address > kPagesLimit - pages * kPage)
    return false;
  for (uint64_t i = 0; i < pages; ++i)
    if (pages_[address / kPage + i] != PageState::Free) return false;
  return true;
}

// Highest run of free pages whose last byte is at or below maxAddress; 0 when none.
uint64_t Arena::FindFreeRun(uint64_t pages, uint64_t maxAddress) const {
  if (pages == 0 || pages > kPagesLimit / kPage) return 0;
  uint64_t endPage = kPagesLimit / kPage;
  // The +1 is only taken below kPagesLimit − 1, and the division drops a partial last page.
  if (maxAddress < kPagesLimit - 1) endPage = (maxAddress + 1) / kPage;
  uint64_t run = 0;
  // Scans downward, counting consecutive free pages. With pages = 2, page 7 used and pages 6 and 5
  // free, the run reaches 2 at page 5, which is returned as the base of the highest fitting run.
  for (uint64_t page = endPage; page-- > 0;) {
    run = pages_[page] == PageState::Free ? run + 1 : 0;
    if (run == pages) return page * kPage;
  }
  return 0;
}

// Pages handed back, by the client or the platform: free again, their memory
// returned to the OS and poisoned until they are handed out again.
void Arena::FreeRun(uint64_t address, uint64_t pages) {
  MarkPages(address, pages, PageState::Free);
  ReleaseToOs(address, pages * kPage);
  Poison(address, pages * kPage);
  poisonedPagesLow_ = std::min<uint64_t>(poisonedPagesLow_, address);
  poisonedPagesHigh_ = std::max<uint64_t>(poisonedPagesHigh_, address + pages * kPage);
}

void Arena::MarkPages(uint64_t address, uint64_t pages, PageState state) {
  for (uint64_t i = 0; i < pages; ++i) {
    PageState &slot = pages_[address / kPage + i];
    // Keeps clientPages_ equal to the number of Client pages across any change of state.
    if (slot == PageState::Client) --clientPages_;
    if (state == PageState::Client) ++clientPages_;
    slot = state;
  }
}

EFI_STATUS Arena::AllocatePages(EFI_ALLOCATE_TYPE type, EFI_MEMORY_TYPE memoryType, UINTN pages,
                                EFI_PHYSICAL_ADDRESS *memory) {
  if (type >= MaxAllocateType || memory == nullptr || !ValidMemoryType(memoryType) || pages == 0)
    return EFI_INVALID_PARAMETER;
  // Used only after the arguments pass, but before the search, so a search that then fails still
  // uses one allowance.
  if (!TakeAllowance(faults_.pageAllocationsLeft)) return EFI_OUT_OF_RESOURCES;
  uint64_t address = 0;
  switch (type) {
    case AllocateAnyPages:
      address = FindFreeRun(pages, kPagesLimit - 1);
      if (address == 0) return EFI_OUT_OF_RESOURCES;
      break;
    case AllocateMaxAddress:
      address = FindFreeRun(pages, *memory);
      // A ceiling below the arena can never be met, so it is reported as EFI_NOT_FOUND rather than
      // as running out.
      if (address == 0) return *memory < kArenaBase ? EFI_NOT_FOUND : EFI_OUT_OF_RESOURCES;
      break;
    default:
      // The only type left is AllocateAddress, which takes exactly *memory and fails if any page
      // there is taken.
      address = *memory;
      if (!RunIsFree(address, pages)) return EFI_NOT_FOUND;
      break;
  }
  MarkPages(address, pages, PageState::Client);
  // Unpoisoning must come before the fill, or the memset would itself touch poisoned memory.
  Unpoison(address, pages * kPage);
  std::memset(Pointer(address), kFreshFill, pages * kPage);
  peakBytes_ = std::max(peakBytes_, BytesInUse());
  *memory = address;
  return EFI_SUCCESS;
}

EFI_STATUS Arena::FreePages(EFI_PHYSICAL_ADDRESS memory, UINTN pages) {
  if (memory % kPage != 0) return EFI_INVALID_PARAMETER;
  // Every page must be a Client page. Platform pages, reserved pages and runs freed in part are
  // all refused.
  bool owned = pages > 0 && memory >= kArenaBase && pages <= kPagesLimit / kPage &&
               memory <= kPagesLimit - pages * kPage;
  for (uint64_t i = 0; owned && i < pages; ++i)
    owned = pages_[memory / kPage + i] == PageState::Client;
  if (!owned) {
    ReportFailure("FreePages(" + Hex(memory) + ", " + std::to_string(pages) +
                  ") names pages that AllocatePages did not hand out or that are already free");
    return EFI_NOT_FOUND;
  }
  if (keepFreed_) {
    // The copy has to happen before FreeRun, which may zero the pages and poisons them.
    const auto *bytes = static_cast<const uint8_t *>(Pointer(memory));
    freedContents_.emplace_back(bytes, bytes + pages * kPage);
  }
  FreeRun(memory, pages);
  return EFI_SUCCESS;
}

uint64_t Arena::PagesInUse() const { return clientPages_; }

uint64_t Arena::AllocatePlatformPages(uint64_t bytes, uint64_t maxAddress, EFI_MEMORY_TYPE) {
  // A request of zero bytes still takes one page; sizes are rounded up to whole pages.
  uint64_t pages = EFI_SIZE_TO_PAGES(bytes == 0 ? 1 : bytes);
  uint64_t address = FindFreeRun(pages, maxAddress);
  if (address == 0) {
    ReportFailure("no room for " + std::to_string(bytes) + " bytes of platform memory below " + Hex(maxAddress));
    return 0;
  }
  MarkPages(address, pages, PageState::Platform);
  Unpoison(address, pages * kPage);
  // Platform pages start zeroed, unlike client pages, which get the fresh fill.
  std::memset(Pointer(address), 0, pages * kPage);
  return address;
}

void Arena::FreePlatformPages(uint64_t address, uint64_t bytes) {
  uint64_t pages = EFI_SIZE_TO_PAGES(bytes == 0 ? 1 : bytes);
  for (uint64_t i = 0; i < pages; ++i) {
    // Every page of the run must be a Platform page; the first mismatch aborts the whole free.
    if (address % kPage != 0 || !Contains(address, pages * kPage) ||
        pages_[address / kPage + i] != PageState::Platform) {
      ReportFailure("platform pages at " + Hex(address) + " were not allocated as such");
      return;
    }
  }
  FreeRun(address, pages);
}

// ---- pool ----

uint64_t Arena::TakePoolRange(uint64_t total) {
  // Bumps only while the bytes bumped so far stay under poolBump_ and the block still fits below
  // kPoolLimit.
  if (total <= kPoolLimit - poolTop_ && poolTop_ - kPoolBase < poolBump_) return BumpPoolRange(total);
  // The bump region is used up: reuse freed ranges (until then they stay
  // poisoned, which catches late use after free).
  for (auto it = freeRanges_.begin(); it != freeRanges_.end(); ++it) {
    // First fit in address order. The unused tail of the range stays free under its new start.
    if (it->second < total) continue;
    uint64_t start = it->first;
    uint64_t rest = it->second - total;
    freeRanges_.erase(it);
    if (rest > 0) freeRanges_[start + total] = rest;
    // Forgets freed-block records inside the reused range, so a new block at an old address is not
    // mistaken for a double free.
    freedUser_.erase(freedUser_.lower_bound(start), freedUser_.lower_bound(start + total));
    return start;
  }
  // Past a shortened bump region, what no freed range holds still bumps.
  return total <= kPoolLimit - poolTop_ ? BumpPoolRange(total) : 0;
}

uint64_t Arena::BumpPoolRange(uint64_t total) {
  uint64_t start = poolTop_;
  poolTop_ += total;
  return start;
}

void Arena::ReleasePoolRange(uint64_t start, uint64_t total) {
  auto next = freeRanges_.lower_bound(start);
  // Merges with the following range, then with the preceding one. With [100,110) and [120,130)
  // free, releasing [110,120) yields a single range [100,130).
  if (next != freeRanges_.end() && next->first == start + total) {
    total += next->second;
    next = freeRanges_.erase(next);
  }
  if (next != freeRanges_.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      prev->second += total;
      return;
    }
  }
  freeRanges_[start] = total;
}

EFI_STATUS Arena::AllocatePool(EFI_MEMORY_TYPE poolType, UINTN size, VOID **buffer) {
  if (buffer == nullptr || !ValidMemoryType(poolType)) return EFI_INVALID_PARAMETER;
  // Bounding the size first keeps the red-zone arithmetic below from overflowing.
  if (size > kPoolLimit - kPoolBase || !TakeAllowance(faults_.poolAllocationsLeft)) return EFI_OUT_OF_RESOURCES;
  // Both red zones plus the size, rounded up to 16; the rounding slack is added to the trailing
  // red zone.
  uint64_t total = (kPoolRedZone + size + kPoolRedZone + kPoolAlign - 1) & ~(kPoolAlign - 1);
  uint64_t start = TakePoolRange(total);
  if (start == 0) return EFI_OUT_OF_RESOURCES;
  uint64_t user = start + kPoolRedZone;
  Unpoison(start, total);
  // Each byte written once: a block can be tens of MiB.
  std::memset(Pointer(start), kRedZoneFill, kPoolRedZone);
  std::memset(Pointer(user), kFreshFill, size);
  std::memset(Pointer(user + size), kRedZoneFill, start + total - (user + size));
  Poison(start, kPoolRedZone);
  Poison(user + size, start + total - (user + size));
  // Blocks are keyed by the pointer handed out, not by the start of their red zone.
  live_[user] = PoolBlock{size, start, total, poolType};
  poolBytes_ += size;
  peakBytes_ = std::max(peakBytes_, BytesInUse());
  *buffer = Pointer(user);
  return EFI_SUCCESS;
}

void Arena::CheckRedZones(uint64_t user, const PoolBlock &block) {
  if (kAsan) return;  // ASan caught any such write when it happened
  auto *bytes = static_cast<const uint8_t *>(Pointer(block.start));
  // Reports only the first bad byte found. Bytes inside the user area are never checked.
  for (uint64_t i = 0; i < block.total; ++i) {
    bool inside = block.start + i >= user && block.start + i < user + block.size;
    if (!inside && bytes[i] != kRedZoneFill) {
      ReportFailure("pool block at " + Hex(user) + " (" + std::to_string(block.size) +
                    " bytes) was written outside its bounds, at " + Hex(block.start + i));
      return;
    }
  }
}

EFI_STATUS Arena::FreePool(VOID *buffer) {
  uint64_t user = reinterpret_cast<uint64_t>(buffer);
  auto it = live_.find(user);
  if (it == live_.end()) {
    if (buffer == nullptr) {
      ReportFailure("FreePool(NULL)");
    } else if (freedUser_.count(user) != 0) {
      ReportFailure("FreePool(" + Hex(user) + "): the block was already freed (double free)");
    } else {
      auto after = live_.upper_bound(user);
      // upper_bound returns the first live block after the pointer, so its predecessor is the
      // nearest block starting below it.
      bool inside = after != live_.begin() && user < std::prev(after)->first + std::prev(after)->second.size;
      ReportFailure("FreePool(" + Hex(user) + "): " +
                    (inside ? std::string("the pointer lies inside a block, not at its start")
                            : std::string("AllocatePool did not hand out this pointer")));
    }
    return EFI_INVALID_PARAMETER;
  }
  PoolBlock block = it->second;
  CheckRedZones(user, block);
  if (keepFreed_) {
    const auto *bytes = static_cast<const uint8_t *>(Pointer(user));
    freedContents_.emplace_back(bytes, bytes + block.size);
  }
  live_.erase(it);
  poolBytes_ -= block.size;
  // Kept until TakePoolRange reuses the range, to recognise a second free.
  freedUser_[user] = block.size;
  ReleaseToOs(block.start, block.total);
  Poison(block.start, block.total);
  // The range goes back into circulation only after poisoning, and TakePoolRange reaches it only
  // once the bump region is used up.
  ReleasePoolRange(block.start, block.total);
  return EFI_SUCCESS;
}

uint64_t Arena::PoolBlocksInUse() const { return live_.size(); }
uint64_t Arena::PoolBytesInUse() const { return poolBytes_; }

// ---- raw access ----

void Arena::Write(uint64_t address, std::span<const uint8_t> bytes) {
  // Only the bounds are checked; the page and pool state at the address is not.
  if (!Contains(address, bytes.size())) {
    ReportFailure("write of " + std::to_string(bytes.size()) + " bytes at " + Hex(address) + " is outside the arena");
    return;
  }
  if (!bytes.empty()) std::memcpy(Pointer(address), bytes.data(), bytes.size());
}

std::vector<uint8_t> Arena::Read(uint64_t address, uint64_t length) const {
  if (!Contains(address, length)) {
    ReportFailure("read of " + std::to_string(length) + " bytes at " + Hex(address) + " is outside the arena");
    return {};
  }
  auto *from = static_cast<const uint8_t *>(Pointer(address));
  return std::vector<uint8_t>(from, from + length);
}

}  // namespace sim
