/*
 * Compares CopyMem, SetMem, ZeroMem and CompareMem with memmove and memset on two copies of the
 * same 80-byte pattern. Each whole array is compared, so a write outside the range fails as surely
 * as a wrong byte inside it. The 64-bit helpers for division, shifts and multiplication are
 * checked against exact values.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "uefi/memory.h"

namespace {

using Bytes = std::array<UINT8, 80>;

Bytes Pattern() {
  Bytes b;
  // Since 7 and 256 share no factor, the 80 values (i*7+1) mod 256 are all distinct, so any byte
  // moved to the wrong place changes the array.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<UINT8>(i * 7 + 1);
  return b;
}

TEST(Memory, CopyMemHandlesOverlapInBothDirections) {
  struct Row {
    size_t from, to, length;
  };
  // Offsets and lengths that take the byte path, the word path and both.
  const Row rows[] = {
      {0, 3, 40}, {3, 0, 40}, {0, 8, 64}, {8, 0, 64}, {1, 9, 70}, {9, 1, 70},
      {5, 5, 20}, {0, 40, 40}, {2, 60, 7}, {0, 1, 0},  {16, 8, 33},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(::testing::Message() << r.from << " -> " << r.to << " x " << r.length);
    // The 8-byte alignment fixes each offset's distance from a word boundary. An offset of 8 is
    // then aligned and an offset of 1 or 3 is not.
    alignas(8) Bytes actual = Pattern();
    Bytes expected = Pattern();
    std::memmove(expected.data() + r.to, expected.data() + r.from, r.length);
    // CopyMem must return the destination pointer.
    EXPECT_EQ(CopyMem(actual.data() + r.to, actual.data() + r.from, r.length), actual.data() + r.to);
    EXPECT_EQ(actual, expected);
  }
}

TEST(Memory, SetMemWritesOnlyTheRange) {
  // The largest start plus length is 8 + 64 = 72, inside the 80 bytes.
  for (size_t start : {0, 3, 8}) {
    for (size_t length : {0, 1, 7, 8, 21, 64}) {
      SCOPED_TRACE(::testing::Message() << start << " + " << length);
      alignas(8) Bytes actual = Pattern();
      Bytes expected = Pattern();
      std::memset(expected.data() + start, 0xA5, length);
      EXPECT_EQ(SetMem(actual.data() + start, length, 0xA5), actual.data() + start);
      EXPECT_EQ(actual, expected);
      std::memset(expected.data() + start, 0, length);
      // ZeroMem is checked on the range SetMem just filled, so zero bytes are a real change.
      ZeroMem(actual.data() + start, length);
      EXPECT_EQ(actual, expected);
    }
  }
}

TEST(Memory, CompareMemGivesTheSignOfTheFirstDifferentByte) {
  const UINT8 a[] = {1, 2, 0x80, 4};
  const UINT8 b[] = {1, 2, 0x7F, 5};
  EXPECT_GT(CompareMem(a, b, 4), 0);  // bytes compare unsigned
  EXPECT_LT(CompareMem(b, a, 4), 0);
  // Over the first 2 bytes the arrays are equal; the first difference sits at index 2.
  EXPECT_EQ(CompareMem(a, b, 2), 0);
  EXPECT_EQ(CompareMem(a, b, 0), 0);
  EXPECT_EQ(CompareMem(a, a, 4), 0);
}

TEST(Math64, DivisionShiftsAndProducts) {
  UINT32 remainder = 99;
  EXPECT_EQ(DivU64x32Remainder(100, 7, &remainder), 14u);
  EXPECT_EQ(remainder, 2u);
  // 2^40 + 5 needs more than 32 bits, so the quotient must keep its high bits.
  EXPECT_EQ(DivU64x32Remainder((1ULL << 40) + 5, 3, &remainder), ((1ULL << 40) + 5) / 3);
  EXPECT_EQ(remainder, ((1ULL << 40) + 5) % 3);
  // (2^64 - 1) / (2^32 - 1) is exactly 2^32 + 1, with no remainder.
  EXPECT_EQ(DivU64x32(UINT64_MAX, 0xFFFFFFFF), 0x100000001ULL);
  // A zero divisor gives 0 instead of a fault.
  EXPECT_EQ(DivU64x32Remainder(100, 0, &remainder), 0u);
  EXPECT_EQ(remainder, 0u);
  EXPECT_EQ(LShiftU64(1, 63), 1ULL << 63);
  // Shift counts of 64 or more, which a plain C++ shift leaves undefined, give 0.
  EXPECT_EQ(LShiftU64(1, 64), 0u);
  EXPECT_EQ(RShiftU64(1ULL << 63, 63), 1u);
  EXPECT_EQ(RShiftU64(UINT64_MAX, 200), 0u);
  EXPECT_EQ(MultU64x32(0x100000000ULL, 3), 0x300000000ULL);
  // (2^32 - 1)^2 = 2^64 - 2^33 + 1, which still fits in 64 bits.
  EXPECT_EQ(MultU64x32(0xFFFFFFFFULL, 0xFFFFFFFF), 0xFFFFFFFE00000001ULL);
}

}  // namespace
