// The firmware's capsule update progress protocol. Only its first member is
// defined: an EFIAPI function taking the overall percentage. Installed only
// when a test asks for it (without it the driver reports nothing).
#pragma once

#include <cstdint>
#include <vector>

#include "uefi/base.h"

namespace sim {

inline constexpr EFI_GUID kCapsuleProgressProtocolGuid = {
    0x142B9A2A, 0x2E71, 0x486F, {0x80, 0xBD, 0x5B, 0x7B, 0xDA, 0xC1, 0xDE, 0xEC}};

struct CapsuleProgressProtocol {
  VOID(EFIAPI *Report)(UINT8 Percentage);
};

class CapsuleProgress {
 public:
  CapsuleProgress();
  CapsuleProgress(const CapsuleProgress &) = delete;
  CapsuleProgress &operator=(const CapsuleProgress &) = delete;

  CapsuleProgressProtocol *Protocol() { return &protocol_; }
  const std::vector<uint8_t> &Calls() const { return calls_; }  // percentages, in order

  void Report(uint8_t percentage) { calls_.push_back(percentage); }

 private:
  CapsuleProgressProtocol protocol_{};
  std::vector<uint8_t> calls_;
};

}  // namespace sim
