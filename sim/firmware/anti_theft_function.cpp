// 1Ch: the Intel Anti-Theft state in CL.
#include "sim/firmware/zenti_functions.h"
#include "sim/firmware/zenti_status.h"

namespace sim {

uint8_t AntiTheftStatusFunction(ZentiCallContext &context) {
  context.regs().SetCl(context.board().antiTheft.EncodeCl());
  return zenti_status::kSuccess;
}

}  // namespace sim
