// 1Ah: the OEM/ODM custom call. CL action, CH status: the tool tells the
// firmware that a BIOS update begins (1, 0) and how it ended (2, 1 or 2, 2).
// The firmware records what it was told and answers 00h.
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {

uint8_t OemOdmCallFunction(ZentiCallContext &context) {
  context.board().oemOdmReports.push_back({context.in().cl(), context.in().ch()});
  return zenti_status::kSuccess;
}

}  // namespace sim
