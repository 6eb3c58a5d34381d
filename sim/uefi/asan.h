// Marks arena memory as unusable (or usable again) for AddressSanitizer; no-ops
// in builds without it.
#pragma once

#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SIM_HAS_ASAN 1
#endif
#endif
#if !defined(SIM_HAS_ASAN) && defined(__SANITIZE_ADDRESS__)
#define SIM_HAS_ASAN 1
#endif

#ifdef SIM_HAS_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace sim {

#ifdef SIM_HAS_ASAN
inline constexpr bool kAsan = true;
inline void Poison(uint64_t address, uint64_t length) {
  __asan_poison_memory_region(reinterpret_cast<void *>(address), length);
}
inline void Unpoison(uint64_t address, uint64_t length) {
  __asan_unpoison_memory_region(reinterpret_cast<void *>(address), length);
}
#else
inline constexpr bool kAsan = false;
inline void Poison(uint64_t, uint64_t) {}
inline void Unpoison(uint64_t, uint64_t) {}
#endif

}  // namespace sim
