/*
 * Builds the CPU Architecture protocol table for the simulated platform: the constructor fills it
 * with file-local EFIAPI functions, and GetTimerValueMember finds the owning CpuArch from the
 * protocol pointer and forwards to GetTimerValue, which reads the virtual clock's time-stamp
 * counter. Cache flushes and interrupt switches succeed and do nothing, the interrupt state always
 * reads as enabled, and Init is refused.
 */
#include "sim/uefi/cpu_arch.h"

#include "sim/uefi/clock.h"

namespace sim {
namespace {

using CpuArchInstance = ProtocolInstance<EFI_CPU_ARCH_PROTOCOL, CpuArch>;

EFI_STATUS EFIAPI GetTimerValueMember(EFI_CPU_ARCH_PROTOCOL *This, UINT32 Index, UINT64 *Value, UINT64 *Period) {
  return CpuArchInstance::From(This)->GetTimerValue(Index, Value, Period);
}
EFI_STATUS EFIAPI FlushDataCache(EFI_CPU_ARCH_PROTOCOL *, EFI_PHYSICAL_ADDRESS, UINT64, EFI_CPU_FLUSH_TYPE) {
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI InterruptSwitch(EFI_CPU_ARCH_PROTOCOL *) { return EFI_SUCCESS; }
EFI_STATUS EFIAPI GetInterruptState(EFI_CPU_ARCH_PROTOCOL *, BOOLEAN *State) {
  if (State == nullptr) return EFI_INVALID_PARAMETER;
  *State = TRUE;
  return EFI_SUCCESS;
}
EFI_STATUS EFIAPI Init(EFI_CPU_ARCH_PROTOCOL *, EFI_CPU_INIT_TYPE) { return EFI_UNSUPPORTED; }

}  // namespace

CpuArch::CpuArch(VirtualClock &clock) : clock_(clock) {
  protocol_.self = this;
  protocol_.proto.FlushDataCache = FlushDataCache;
  protocol_.proto.EnableInterrupt = InterruptSwitch;
  protocol_.proto.DisableInterrupt = InterruptSwitch;
  protocol_.proto.GetInterruptState = GetInterruptState;
  protocol_.proto.Init = Init;
  protocol_.proto.GetTimerValue = GetTimerValueMember;
  protocol_.proto.NumberOfTimers = 1;
  protocol_.proto.DmaBufferAlignment = 4;
}

EFI_STATUS CpuArch::GetTimerValue(UINT32 index, UINT64 *value, UINT64 *period) {
  if (value == nullptr) return EFI_INVALID_PARAMETER;
  // A status set by a test is answered after the null check on value but before the index check,
  // so it hides a wrong index while a null value still gives EFI_INVALID_PARAMETER.
  if (timerStatus_ != EFI_SUCCESS) return timerStatus_;
  if (index != 0) return EFI_INVALID_PARAMETER;
  *value = clock_.ReadTsc();
  if (period != nullptr) *period = kTscPeriodFs;
  return EFI_SUCCESS;
}

}  // namespace sim
