#include "sim/uefi/capsule_progress.h"

#include "sim/uefi/platform.h"

namespace sim {
namespace {

// The protocol passes no This: the record is found through the platform.
VOID EFIAPI ReportMember(UINT8 Percentage) {
  if (CapsuleProgress *progress = Platform::Current().Progress()) progress->Report(Percentage);
}

}  // namespace

CapsuleProgress::CapsuleProgress() { protocol_.Report = ReportMember; }

}  // namespace sim
