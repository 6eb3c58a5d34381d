/*
 * Tests the simulated memory behind AllocatePages and AllocatePool. Pages come from between
 * kArenaBase and kPagesLimit, stay out of the legacy range, and are counted by PagesInUse. Pool
 * blocks lie at or above kPoolBase, are 8-byte aligned, and are counted by block and by bytes.
 * Misuse such as freeing unknown or already freed memory returns an error, and the checked cases
 * are added to failures. Fault counters can make later allocations fail. With AddressSanitizer,
 * red zones and freed memory are poisoned so stray writes crash; without it, red-zone writes are
 * reported at FreePool.
 */
#include <gmock/gmock.h>
#include <cstring>

#include "sim/uefi/asan.h"
#include "sim_fixture.h"

namespace {

using ::testing::HasSubstr;

using MemoryTest = SimTest;

TEST_F(MemoryTest, AnyPagesLieInThePagesRegionAndAreCounted) {
  EFI_PHYSICAL_ADDRESS a = 0, b = 0;
  ASSERT_EQ(bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 3, &a), EFI_SUCCESS);
  ASSERT_EQ(bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &b), EFI_SUCCESS);
  for (EFI_PHYSICAL_ADDRESS p : {a, b}) {
    EXPECT_EQ(p % EFI_PAGE_SIZE, 0u);
    EXPECT_GE(p, sim::kArenaBase);
    EXPECT_LT(p, sim::kPagesLimit);
  }
  // The three-page range and the one-page range must not overlap: b ends before a, or a ends
  // before b.
  EXPECT_TRUE(b + EFI_PAGE_SIZE <= a || a + 3 * EFI_PAGE_SIZE <= b);
  // The returned address is used directly as a host pointer.
  std::memset(reinterpret_cast<void *>(a), 0x5A, 3 * EFI_PAGE_SIZE);  // a host pointer as it stands
  EXPECT_EQ(platform.Memory().PagesInUse(), 4u);
  EXPECT_EQ(bs()->FreePages(a, 3), EFI_SUCCESS);
  EXPECT_EQ(bs()->FreePages(b, 1), EFI_SUCCESS);
  EXPECT_EQ(platform.Memory().PagesInUse(), 0u);
  EXPECT_TRUE(failures.empty());
}

TEST_F(MemoryTest, MaxAddressIsHonoured) {
  struct Case {
    EFI_PHYSICAL_ADDRESS limit;
    UINTN pages;
  };
  // Each limit is the last byte allowed. For 0x00020FFF, one page can start no higher than
  // 0x20000. For 0x12345, the page must still end at or below it, so it starts no higher than
  // 0x11000.
  for (Case c : {Case{0x0FFFFFFF, 4}, Case{0x001FFFFF, 2}, Case{0x000FFFFF, 1}, Case{0x00020FFF, 1}, Case{0x12345, 1}}) {
    EFI_PHYSICAL_ADDRESS address = c.limit;
    ASSERT_EQ(bs()->AllocatePages(AllocateMaxAddress, EfiBootServicesData, c.pages, &address), EFI_SUCCESS)
        << std::hex << c.limit;
    EXPECT_LE(address + c.pages * EFI_PAGE_SIZE - 1, c.limit) << std::hex << c.limit;
    EXPECT_GE(address, sim::kArenaBase);
    // never inside the legacy area
    EXPECT_TRUE(address + c.pages * EFI_PAGE_SIZE <= sim::kLegacyBase || address >= sim::kLegacyLimit);
  }
  // No free page of the arena ends at or below 0xFFFF.
  EFI_PHYSICAL_ADDRESS tooLow = 0xFFFF;
  EXPECT_EQ(bs()->AllocatePages(AllocateMaxAddress, EfiBootServicesData, 1, &tooLow), EFI_NOT_FOUND);
}

TEST_F(MemoryTest, AllocateAddressTakesExactlyThatRangeOnce) {
  EFI_PHYSICAL_ADDRESS address = 0x00400000;
  ASSERT_EQ(bs()->AllocatePages(AllocateAddress, EfiBootServicesData, 2, &address), EFI_SUCCESS);
  EXPECT_EQ(address, 0x00400000u);
  EFI_PHYSICAL_ADDRESS overlap = 0x00401000;
  // 0x401000 is the second of the two pages already taken.
  EXPECT_EQ(bs()->AllocatePages(AllocateAddress, EfiBootServicesData, 1, &overlap), EFI_NOT_FOUND);
  EFI_PHYSICAL_ADDRESS legacy = 0xE0000;
  // The legacy range and the pool region are not page memory, so asking for them exactly is
  // refused.
  EXPECT_EQ(bs()->AllocatePages(AllocateAddress, EfiBootServicesData, 1, &legacy), EFI_NOT_FOUND);
  EFI_PHYSICAL_ADDRESS pool = sim::kPoolBase;
  EXPECT_EQ(bs()->AllocatePages(AllocateAddress, EfiBootServicesData, 1, &pool), EFI_NOT_FOUND);
}

TEST_F(MemoryTest, BadPageRequestsAreRefused) {
  EFI_PHYSICAL_ADDRESS address = 0;
  // An invalid allocate type, a memory type not accepted for allocation, and a null output each
  // give EFI_INVALID_PARAMETER. A 4 GiB request (0x100000 pages) is too big for the arena, and
  // none of these leave pages in use.
  EXPECT_EQ(bs()->AllocatePages(MaxAllocateType, EfiBootServicesData, 1, &address), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bs()->AllocatePages(AllocateAnyPages, EfiConventionalMemory, 1, &address), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ(bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 0x100000, &address), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(platform.Memory().PagesInUse(), 0u);
}

TEST_F(MemoryTest, FreeingPagesNotHandedOutFailsAndIsReported) {
  EFI_PHYSICAL_ADDRESS address = 0;
  ASSERT_EQ(bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 2, &address), EFI_SUCCESS);
  // The range must match an allocation exactly. A failed free releases nothing, so both pages stay
  // in use.
  EXPECT_EQ(bs()->FreePages(address, 3), EFI_NOT_FOUND);  // one page too many
  EXPECT_EQ(platform.Memory().PagesInUse(), 2u);
  EXPECT_EQ(bs()->FreePages(address, 2), EFI_SUCCESS);
  EXPECT_EQ(bs()->FreePages(address, 2), EFI_NOT_FOUND);  // already free
  EXPECT_EQ(bs()->FreePages(0xE0000, 1), EFI_NOT_FOUND);  // legacy area
  EXPECT_EQ(bs()->FreePages(address + 1, 1), EFI_INVALID_PARAMETER);
  // Four refused frees leave three reports.
  EXPECT_EQ(failures.size(), 3u);
}

TEST_F(MemoryTest, PoolBlocksLieAbove256MiBAndAreTracked) {
  VOID *a = nullptr, *b = nullptr;
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 100, &a), EFI_SUCCESS);
  // A zero-byte block still gets its own address and adds 0 bytes, so the byte count stays 100.
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 0, &b), EFI_SUCCESS);
  for (VOID *p : {a, b}) {
    auto address = reinterpret_cast<uint64_t>(p);
    EXPECT_GE(address, sim::kPoolBase);
    EXPECT_LT(address, 0x7FFF8000u);
    EXPECT_EQ(address % 8, 0u);
  }
  EXPECT_NE(a, b);
  std::memset(a, 0, 100);
  EXPECT_EQ(platform.Memory().PoolBlocksInUse(), 2u);
  EXPECT_EQ(platform.Memory().PoolBytesInUse(), 100u);
  EXPECT_EQ(bs()->FreePool(a), EFI_SUCCESS);
  EXPECT_EQ(bs()->FreePool(b), EFI_SUCCESS);
  EXPECT_EQ(platform.Memory().PoolBlocksInUse(), 0u);
  EXPECT_TRUE(failures.empty());
}

// A freed block's range is handed out again only once the bump region is
// used up; a shortened one reuses it at once, and a block no freed range
// holds still goes above.
TEST_F(MemoryTest, AShortenedBumpRegionReusesFreedRanges) {
  // The bump region is shortened to 0x1000 bytes, so the first 0x2000 block already uses it up.
  // The next 0x2000 request reuses the freed range, and the 0x3000 block, which fits in no freed
  // range, goes above it.
  platform.Memory().SetPoolBumpBytes(0x1000);
  VOID *first = nullptr, *second = nullptr, *large = nullptr;
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 0x2000, &first), EFI_SUCCESS);
  ASSERT_EQ(bs()->FreePool(first), EFI_SUCCESS);
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 0x2000, &second), EFI_SUCCESS);
  EXPECT_EQ(second, first);
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 0x3000, &large), EFI_SUCCESS);
  EXPECT_GT(reinterpret_cast<uint64_t>(large), reinterpret_cast<uint64_t>(second) + 0x2000);
  EXPECT_EQ(bs()->FreePool(second), EFI_SUCCESS);
  EXPECT_EQ(bs()->FreePool(large), EFI_SUCCESS);
  EXPECT_TRUE(failures.empty());
}

TEST_F(MemoryTest, PoolMisuseIsReported) {
  VOID *block = nullptr;
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 64, &block), EFI_SUCCESS);
  int local = 0;
  struct Case {
    VOID *pointer;
    const char *says;
  } cases[] = {
      {static_cast<uint8_t *>(block) + 8, "inside a block"},
      {&local, "did not hand out"},
      {nullptr, "NULL"},
  };
  for (const Case &c : cases) {
    // The list is cleared per case, so each refusal must make exactly one report.
    failures.clear();
    EXPECT_EQ(bs()->FreePool(c.pointer), EFI_INVALID_PARAMETER);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_THAT(failures[0], HasSubstr(c.says)) << failures[0];
  }
  failures.clear();
  EXPECT_EQ(bs()->FreePool(block), EFI_SUCCESS);
  // A second free of the same block is refused and reported as a double free.
  EXPECT_EQ(bs()->FreePool(block), EFI_INVALID_PARAMETER);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("double free")) << failures[0];
}

TEST_F(MemoryTest, AllocationsCanBeMadeToFail) {
  // poolAllocationsLeft = 1 lets one more pool allocation succeed. A count of 0 for pages fails
  // the next one at once, and assigning {} removes both limits.
  platform.Memory().Faults().poolAllocationsLeft = 1;
  VOID *first = nullptr, *second = nullptr;
  EXPECT_EQ(bs()->AllocatePool(EfiBootServicesData, 8, &first), EFI_SUCCESS);
  EXPECT_EQ(bs()->AllocatePool(EfiBootServicesData, 8, &second), EFI_OUT_OF_RESOURCES);
  platform.Memory().Faults().pageAllocationsLeft = 0;
  EFI_PHYSICAL_ADDRESS address = 0x0FFFFFFF;
  EXPECT_EQ(bs()->AllocatePages(AllocateMaxAddress, EfiBootServicesData, 1, &address), EFI_OUT_OF_RESOURCES);
  platform.Memory().Faults() = {};
  EXPECT_EQ(bs()->AllocatePool(EfiBootServicesData, 8, &second), EFI_SUCCESS);
  bs()->FreePool(first);
  bs()->FreePool(second);
}

TEST_F(MemoryTest, NewMemoryIsNotZero) {
  // Firmware hands out memory as it finds it: code that forgets to clear shows up.
  VOID *block = nullptr;
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 16, &block), EFI_SUCCESS);
  // Fresh blocks are filled with nonzero bytes, so code that relies on zeroed memory fails here.
  EXPECT_NE(static_cast<uint8_t *>(block)[0], 0);
  bs()->FreePool(block);
}

TEST_F(MemoryTest, PlatformMemoryIsWrittenByPhysicalAddress) {
  // Takes 100 pages at or below 0xFFFFFFF for the platform's own data, returning a physical
  // address, with 0 meaning failure. These pages count neither in PagesInUse nor as freeable by
  // FreePages.
  uint64_t table = platform.Memory().AllocatePlatformPages(100, 0xFFFFFFF);
  ASSERT_NE(table, 0u);
  std::vector<uint8_t> bytes = {1, 2, 3, 4};
  platform.Memory().Write(table + 10, bytes);
  EXPECT_EQ(platform.Memory().Read(table + 10, 4), bytes);
  EXPECT_EQ(platform.Memory().PagesInUse(), 0u);  // not the code under test's
  EXPECT_EQ(bs()->FreePages(table, 1), EFI_NOT_FOUND);

  platform.Memory().Write(0xE0010, bytes);  // the legacy area is mapped too
  // Physical addresses are host addresses, so byte 0xE0012 is bytes[2], which is 3.
  EXPECT_EQ(*reinterpret_cast<uint8_t *>(0xE0012), 3);
}

#ifdef SIM_HAS_ASAN
using MemoryDeathTest = SimTest;

TEST_F(MemoryDeathTest, PoolRedZonesAndFreedMemoryArePoisoned) {
  // The threadsafe style re-runs the test in a child process, where the poisoned write can crash
  // without ending the parent run.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  VOID *block = nullptr;
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 13, &block), EFI_SUCCESS);
  auto *bytes = static_cast<volatile uint8_t *>(block);
  // Of the 13 bytes, index 12 is the last usable one. Index 13 and index -1 fall in the red zones
  // on either side.
  bytes[12] = 1;
  EXPECT_DEATH(bytes[13] = 1, "use-after-poison");
  EXPECT_DEATH(bytes[-1] = 1, "use-after-poison");
  bs()->FreePool(block);
  EXPECT_DEATH(bytes[0] = 1, "use-after-poison");
}

TEST_F(MemoryDeathTest, FreedPagesArePoisoned) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EFI_PHYSICAL_ADDRESS address = 0;
  ASSERT_EQ(bs()->AllocatePages(AllocateAnyPages, EfiBootServicesData, 1, &address), EFI_SUCCESS);
  bs()->FreePages(address, 1);
  EXPECT_DEATH(*reinterpret_cast<volatile uint8_t *>(address) = 1, "use-after-poison");
}
#else
// Without AddressSanitizer the write at index 13 goes unnoticed until FreePool checks the red
// zone.
TEST_F(MemoryTest, WritesIntoPoolRedZonesAreReportedAtFree) {
  VOID *block = nullptr;
  ASSERT_EQ(bs()->AllocatePool(EfiBootServicesData, 13, &block), EFI_SUCCESS);
  static_cast<uint8_t *>(block)[13] = 1;
  bs()->FreePool(block);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_THAT(failures[0], HasSubstr("outside its bounds"));
}
#endif

}  // namespace
