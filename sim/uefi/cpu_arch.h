// The CPU Architecture protocol: timer 0 is the time-stamp counter of the
// virtual clock, with its period in femtoseconds.
#pragma once

#include "sim/uefi/protocol_instance.h"
#include "uefi/protocols/cpu_arch.h"

namespace sim {

class VirtualClock;

class CpuArch {
 public:
  explicit CpuArch(VirtualClock &clock);
  CpuArch(const CpuArch &) = delete;
  CpuArch &operator=(const CpuArch &) = delete;

  EFI_CPU_ARCH_PROTOCOL *Protocol() { return &protocol_.proto; }

  // When not success, GetTimerValue answers this.
  void SetTimerStatus(EFI_STATUS status) { timerStatus_ = status; }

  // Protocol semantics.
  EFI_STATUS GetTimerValue(UINT32 index, UINT64 *value, UINT64 *period);

 private:
  using Wrapped = ProtocolInstance<EFI_CPU_ARCH_PROTOCOL, CpuArch>;

  VirtualClock &clock_;
  Wrapped protocol_{};
  EFI_STATUS timerStatus_ = EFI_SUCCESS;
};

}  // namespace sim
