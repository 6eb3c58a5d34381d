/*
 * Tests the memory helpers: the tracked allocation list and its id counter, FreeMemory on
 * untracked pool and on null, and the failure paths when AllocatePool is swapped for a version
 * that stops after a set number of calls. It also covers the byte-buffer helpers and the two
 * pattern searches, including empty and not-found cases and a signature's first character being
 * set in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/memory_helpers.h"
#include "platform_fixture.h"

namespace {

using MemoryHelpers = PlatformTest;

// Walks the list from its head along Next, so index 0 is the newest allocation.
std::vector<TrackedAllocation *> Nodes() {
  std::vector<TrackedAllocation *> nodes;
  for (TrackedAllocation *node = TrackedAllocationList; node != nullptr; node = node->Next) nodes.push_back(node);
  return nodes;
}

// Ids run 1, 2, 3 in allocation order, and frees never lower the counter, so it still reads 3 once
// the list is empty.
TEST_F(MemoryHelpers, TracksAllocationsNewestFirstAndUnlinksOnFree) {
  auto *a = static_cast<UINT8 *>(AllocateZeroMemory(10));
  auto *b = static_cast<UINT8 *>(AllocateZeroMemory(20));
  auto *c = static_cast<UINT8 *>(AllocateZeroMemory(30));
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(std::vector<UINT8>(b, b + 20), std::vector<UINT8>(20, 0));

  auto nodes = Nodes();
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0]->Buffer, c);
  EXPECT_EQ(nodes[0]->Id, 3u);
  EXPECT_EQ(nodes[0]->Size, 30u);
  EXPECT_EQ(nodes[2]->Buffer, a);
  EXPECT_EQ(nodes[2]->Id, 1u);

  // Freeing a middle node links its neighbours together and sets the caller's pointer to null.
  FreeMemory(&b);  // from the middle of the list
  EXPECT_EQ(b, nullptr);
  nodes = Nodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_EQ(nodes[0]->Buffer, c);
  EXPECT_EQ(nodes[1]->Buffer, a);

  FreeMemory(&c);
  FreeMemory(&a);
  EXPECT_EQ(TrackedAllocationList, nullptr);
  EXPECT_EQ(TrackedAllocationCounter, 3u);
}

// A pool block not in the list is still given back to the pool, and the tracked node stays. A
// pointer to null and a null pointer-to-pointer are both ignored.
TEST_F(MemoryHelpers, FreeMemoryReleasesUntrackedPoolAndIgnoresNull) {
  VOID *plain = nullptr;
  ASSERT_EQ(gBS->AllocatePool(EfiBootServicesData, 16, &plain), EFI_SUCCESS);
  VOID *tracked = AllocateZeroMemory(8);
  FreeMemory(&plain);  // a double free would be reported by the pool
  EXPECT_EQ(plain, nullptr);
  EXPECT_EQ(Nodes().size(), 1u);

  VOID *none = nullptr;
  FreeMemory(&none);
  FreeMemory(static_cast<VOID **>(nullptr));
  FreeMemory(&tracked);
  EXPECT_EQ(TrackedAllocationList, nullptr);
}

// Pool allocations after the first `allowed` ones fail.
int poolCallsLeft = 0;
// The real AllocatePool, called only while calls remain.
EFI_STATUS(EFIAPI *realAllocatePool)(EFI_MEMORY_TYPE, UINTN, VOID **) = nullptr;
// The count is compared before it drops. With 1, the first call goes through (1 > 0) and the
// second fails (0).
EFI_STATUS EFIAPI LimitedAllocatePool(EFI_MEMORY_TYPE type, UINTN size, VOID **buffer) {
  if (poolCallsLeft-- <= 0) return EFI_OUT_OF_RESOURCES;
  return realAllocatePool(type, size, buffer);
}

// The node is allocated before the block. A failed node prints the message; a failed block frees
// the node silently. The counter stays 0, so a failed allocation uses up no id.
TEST_F(MemoryHelpers, FailedAllocationsAnswerNullAndLeaveTheListAsItWas) {
  realAllocatePool = gBS->AllocatePool;
  gBS->AllocatePool = LimitedAllocatePool;

  poolCallsLeft = 0;  // the node fails: the one message
  EXPECT_EQ(AllocateZeroMemory(4), nullptr);
  EXPECT_EQ(Console(), "Allocate Node failed\r\n");

  poolCallsLeft = 1;  // the block fails: no message, the node is given back
  EXPECT_EQ(AllocateZeroMemory(4), nullptr);
  EXPECT_EQ(Console(), "Allocate Node failed\r\n");
  EXPECT_EQ(TrackedAllocationList, nullptr);
  EXPECT_EQ(TrackedAllocationCounter, 0u);
  gBS->AllocatePool = realAllocatePool;
}

// Copying 5 bytes from bytes to bytes+2 gives 1,2,1,2,3,4,5,8, reading each source byte before it
// is overwritten. Null destinations are ignored, and a zero-length compare is equal.
TEST(BufferHelpers, FillCopyAndCompare) {
  UINT8 bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  CopyBuffer(bytes + 2, bytes, 5);  // overlapping, forwards
  EXPECT_EQ(std::vector<UINT8>(bytes, bytes + 8), (std::vector<UINT8>{1, 2, 1, 2, 3, 4, 5, 8}));
  SetBuffer(bytes, 3, 0xAA);
  ZeroBuffer(bytes + 6, 2);
  EXPECT_EQ(std::vector<UINT8>(bytes, bytes + 8), (std::vector<UINT8>{0xAA, 0xAA, 0xAA, 2, 3, 4, 0, 0}));
  ZeroBuffer(nullptr, 4);
  SetBuffer(nullptr, 4, 1);

  EXPECT_TRUE(AreBuffersEqual("abc", "abd", 2));
  EXPECT_FALSE(AreBuffersEqual("abc", "abd", 3));
  EXPECT_TRUE(AreBuffersEqual("x", "y", 0));
}

// Both searches report the first match's offset. An empty pattern matches at 0 even in empty data.
// A miss sets the offset to 0xFFFFFFFF, while FindSignature still sets the length to the pattern's
// size.
TEST(BufferHelpers, FindsTheFirstOccurrenceOfAPattern) {
  struct Case {
    std::string data, pattern;
    bool found;
    UINT32 offset;
  } cases[] = {
      {"xx$BVDTyy$BVDT", "$BVDT", true, 2},
      {"$BVDT", "$BVDT", true, 0},           // pattern fills the data
      {"abc$BVD", "$BVDT", false, 0xFFFFFFFF},  // cut at the end
      {"abc", "abcd", false, 0xFFFFFFFF},     // longer than the data
      {"abc", "", true, 0},                   // empty pattern
      {"", "", true, 0},
      {"aab", "ab", true, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.data + " / " + c.pattern);
    UINT32 offset = 12345, length = 0;
    EXPECT_EQ(FindSignature(c.data.data(), UINT32(c.data.size()), c.pattern.data(), UINT32(c.pattern.size()),
                            &offset, &length),
              c.found);
    EXPECT_EQ(offset, c.offset);
    EXPECT_EQ(length, c.pattern.size());
    offset = 12345;
    EXPECT_EQ(FindBytePattern(c.data.data(), UINT32(c.data.size()), c.pattern.data(), UINT32(c.pattern.size()),
                              &offset),
              c.found);
    EXPECT_EQ(offset, c.offset);
  }
  // Both out pointers may be null when only the found result is wanted.
  EXPECT_TRUE(FindSignature("ab", 2, "b", 1, nullptr, nullptr));
}

TEST(BufferHelpers, SignaturePrefixCompletesAKeptSignature) {
  CHAR8 signature[] = "~BVDT";
  // The first character is overwritten with '$' in place, and the same pointer is returned.
  EXPECT_EQ(SetSignaturePrefix(signature), signature);
  EXPECT_STREQ(signature, "$BVDT");
  EXPECT_EQ(SetSignaturePrefix(nullptr), nullptr);
}

}  // namespace
