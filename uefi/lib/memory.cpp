// Memory set, copy and compare. Written as plain loops (the UEFI build's
// memset and memcpy are built on these), with a word-sized path for aligned
// bulk data such as flash images.
#include "uefi/memory.h"

// The fuzz build's coverage hooks stay out of the fill and copy loops: they
// decide nothing about the bytes they move, and tracing every word of them
// cost most of the time of a settings load.
#if defined(__clang__)
#define NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NO_COVERAGE
#endif

namespace {

typedef UINT64 __attribute__((may_alias)) Word;
constexpr UINTN kWord = sizeof(Word);

NO_COVERAGE bool Aligned(uintptr_t a, uintptr_t b) { return ((a | b) & (kWord - 1)) == 0; }

NO_COVERAGE void CopyForward(UINT8 *d, const UINT8 *s, UINTN n) {
  while (n > 0 && !Aligned(reinterpret_cast<uintptr_t>(d), 0)) {
    *d++ = *s++;
    --n;
  }
  if (Aligned(reinterpret_cast<uintptr_t>(d), reinterpret_cast<uintptr_t>(s))) {
    for (; n >= kWord; n -= kWord, d += kWord, s += kWord)
      *reinterpret_cast<Word *>(d) = *reinterpret_cast<const Word *>(s);
  }
  while (n-- > 0) *d++ = *s++;
}

NO_COVERAGE void CopyBackward(UINT8 *d, const UINT8 *s, UINTN n) {
  d += n;
  s += n;
  while (n > 0 && !Aligned(reinterpret_cast<uintptr_t>(d), 0)) {
    *--d = *--s;
    --n;
  }
  if (Aligned(reinterpret_cast<uintptr_t>(d), reinterpret_cast<uintptr_t>(s))) {
    for (; n >= kWord; n -= kWord) {
      d -= kWord;
      s -= kWord;
      *reinterpret_cast<Word *>(d) = *reinterpret_cast<const Word *>(s);
    }
  }
  while (n-- > 0) *--d = *--s;
}

}  // namespace

NO_COVERAGE VOID *SetMem(VOID *Buffer, UINTN Length, UINT8 Value) {
  if (Buffer == nullptr) return Buffer;
  UINT8 *d = static_cast<UINT8 *>(Buffer);
  while (Length > 0 && !Aligned(reinterpret_cast<uintptr_t>(d), 0)) {
    *d++ = Value;
    --Length;
  }
  Word pattern = Value * 0x0101010101010101ULL;
  for (; Length >= kWord; Length -= kWord, d += kWord) *reinterpret_cast<Word *>(d) = pattern;
  while (Length-- > 0) *d++ = Value;
  return Buffer;
}

VOID *ZeroMem(VOID *Buffer, UINTN Length) { return SetMem(Buffer, Length, 0); }

VOID *CopyMem(VOID *Destination, const VOID *Source, UINTN Length) {
  if (Destination == nullptr || Source == nullptr || Destination == Source || Length == 0) return Destination;
  UINT8 *d = static_cast<UINT8 *>(Destination);
  const UINT8 *s = static_cast<const UINT8 *>(Source);
  // Copy backwards only when the destination starts inside the source.
  uintptr_t da = reinterpret_cast<uintptr_t>(d);
  uintptr_t sa = reinterpret_cast<uintptr_t>(s);
  if (da > sa && da - sa < Length)
    CopyBackward(d, s, Length);
  else
    CopyForward(d, s, Length);
  return Destination;
}

INTN CompareMem(const VOID *First, const VOID *Second, UINTN Length) {
  if (First == Second || Length == 0) return 0;
  if (First == nullptr || Second == nullptr) return First == nullptr ? -1 : 1;
  const UINT8 *a = static_cast<const UINT8 *>(First);
  const UINT8 *b = static_cast<const UINT8 *>(Second);
  for (UINTN i = 0; i < Length; ++i)
    if (a[i] != b[i]) return static_cast<INTN>(a[i]) - static_cast<INTN>(b[i]);
  return 0;
}

#undef NO_COVERAGE
