// String algorithms shared by the CHAR8 and CHAR16 functions of strings.h.
// A NULL text reads as empty; the bounded forms never write past DestMax.
#pragma once

#include "uefi/base.h"

namespace uefi_lib {

// Larger sizes are refused as the sign of a negative size gone unsigned.
constexpr UINTN kMaxStringSize = (UINTN)1 << 31;
constexpr UINTN kMaxUintn = ~(UINTN)0;

inline UINT32 CharCode(CHAR8 c) { return static_cast<UINT8>(c); }
inline UINT32 CharCode(CHAR16 c) { return c; }

template <typename C>
UINTN Length(const C *s, UINTN limit = kMaxUintn) {
  if (s == nullptr) return 0;
  UINTN n = 0;
  while (n < limit && s[n] != 0) ++n;
  return n;
}

template <typename C>
INTN Compare(const C *a, const C *b, UINTN limit, bool foldCase) {
  static constexpr C kEmpty[1] = {0};
  if (a == nullptr) a = kEmpty;
  if (b == nullptr) b = kEmpty;
  for (UINTN i = 0; i < limit; ++i) {
    UINT32 x = CharCode(a[i]);
    UINT32 y = CharCode(b[i]);
    if (foldCase) {
      if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
      if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
    }
    if (x != y || x == 0) return static_cast<INTN>(x) - static_cast<INTN>(y);
  }
  return 0;
}

// The common checks of the bounded forms; an error empties the destination.
template <typename C>
EFI_STATUS CheckDestination(C *dest, UINTN destMax) {
  if (dest == nullptr || destMax == 0 || destMax > kMaxStringSize) return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

template <typename C>
EFI_STATUS Fail(C *dest, UINTN destMax, EFI_STATUS status) {
  if (dest != nullptr && destMax > 0 && destMax <= kMaxStringSize) dest[0] = 0;
  return status;
}

// Copies at most Limit characters of Source to the end of the first DestLen
// characters of Dest; the result with its terminator must fit in DestMax.
template <typename D, typename S>
EFI_STATUS CopyAt(D *dest, UINTN destMax, UINTN destLen, const S *source, UINTN limit) {
  if (source == nullptr) return Fail(dest, destMax, EFI_INVALID_PARAMETER);
  UINTN room = destMax - destLen;  // places left, terminator included
  UINTN count = Length(source, limit < room ? limit : room);
  if (count >= room) return Fail(dest, destMax, EFI_BUFFER_TOO_SMALL);
  // Overlapping texts cannot be copied reliably.
  uintptr_t d0 = reinterpret_cast<uintptr_t>(dest);
  uintptr_t d1 = reinterpret_cast<uintptr_t>(dest + destMax);
  uintptr_t s0 = reinterpret_cast<uintptr_t>(source);
  uintptr_t s1 = reinterpret_cast<uintptr_t>(source + count + 1);
  if (s0 < d1 && d0 < s1) return Fail(dest, destMax, EFI_ACCESS_DENIED);
  for (UINTN i = 0; i < count; ++i) dest[destLen + i] = static_cast<D>(CharCode(source[i]));
  dest[destLen + count] = 0;
  return EFI_SUCCESS;
}

template <typename D, typename S>
EFI_STATUS CopyS(D *dest, UINTN destMax, const S *source, UINTN limit) {
  EFI_STATUS status = CheckDestination(dest, destMax);
  if (EFI_ERROR(status)) return status;
  return CopyAt(dest, destMax, 0, source, limit);
}

template <typename C>
EFI_STATUS CatS(C *dest, UINTN destMax, const C *source, UINTN limit) {
  EFI_STATUS status = CheckDestination(dest, destMax);
  if (EFI_ERROR(status)) return status;
  UINTN destLen = Length(dest, destMax);
  // No terminator within DestMax: the destination is not a text of that size.
  if (destLen == destMax) return Fail(dest, destMax, EFI_BAD_BUFFER_SIZE);
  return CopyAt(dest, destMax, destLen, source, limit);
}

template <typename C>
C *Find(const C *text, const C *pattern) {
  if (text == nullptr || pattern == nullptr) return nullptr;
  if (pattern[0] == 0) return const_cast<C *>(text);
  for (; *text != 0; ++text) {
    UINTN i = 0;
    while (pattern[i] != 0 && text[i] == pattern[i]) ++i;
    if (pattern[i] == 0) return const_cast<C *>(text);
  }
  return nullptr;
}

template <typename C>
const C *SkipBlanks(const C *s) {
  while (*s == ' ' || *s == '\t') ++s;
  return s;
}

inline UINT32 DigitValue(UINT32 c, UINT32 radix) {
  UINT32 value;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else {
    return radix;
  }
  return value < radix ? value : radix;
}

// Leading blanks, an optional 0x for hex, then digits up to the first other
// character; a value too large for 64 bits stays at the maximum.
template <typename C>
UINT64 ToNumber(const C *s, UINT32 radix) {
  if (s == nullptr) return 0;
  s = SkipBlanks(s);
  if (radix == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s += 2;
  UINT64 value = 0;
  for (UINT32 digit; (digit = DigitValue(CharCode(*s), radix)) < radix; ++s) {
    if (value > (kMaxUintn - digit) / radix) return kMaxUintn;
    value = value * radix + digit;
  }
  return value;
}

}  // namespace uefi_lib
