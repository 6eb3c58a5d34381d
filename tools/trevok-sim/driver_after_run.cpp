/*
 * Reads the driver's state after a run through its own getters: the reserved area and both buffer
 * sizes when one is reported, and whether a region setting is nonzero.
 */
#include "driver_after_run.h"

#include "control/options/region_options.h"
#include "firmware/transport/smi_buffers.h"

namespace simtool {

DriverAfterRun ReadDriverAfterRun() {
  DriverAfterRun after;
  UINT32 area = 0;
  if (GetReservedMemoryArea(nullptr, &area)) {
    UINT32 first = 0, second = 0;
    GetSmiBufferSizes(&first, &second, nullptr);
    after.reserved = ReservedBuffers{area, first, second};
  }
  after.regionsSelected = GetRegionSetting() != 0;
  return after;
}

}  // namespace simtool
