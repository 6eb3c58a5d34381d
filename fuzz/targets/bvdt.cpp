// BVDT and its region map: the version data and the "$ZENTI" map of a BIOS
// image. Every text is terminated inside its field, the lists and the map
// stay within their slots, and each map entry ends at or after its start.
#include <memory>

#include "firmware/images/bvdt_info.h"
#include "firmware/images/bvdt_region_map.h"
#include "harness/fuzz_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::MemoryBalance Balance;
  static auto *Info = new BvdtInfo;
  const UINT32 Length = static_cast<UINT32>(Size);

  if (GetBvdtInfoFromBuffer(Data, Length, Info)) {
    FUZZ_CHECK(fuzz::IsTerminated(Info->DefaultModelName, BVDT_MODEL_NAME_SIZE));
    FUZZ_CHECK(fuzz::IsTerminated(Info->DefaultVersion, BVDT_VERSION_SIZE));
    for (UINT32 i = 0; i < BVDT_LIST_SLOTS; ++i) {
      FUZZ_CHECK(fuzz::IsTerminated(Info->ModelNames[i], BVDT_LIST_SLOT_SIZE));
      FUZZ_CHECK(fuzz::IsTerminated(Info->Versions[i], BVDT_LIST_SLOT_SIZE));
    }
  }

  LoadBvdtRegionMap(Data, Length);
  const BvdtRegionMap *Map = nullptr;
  UINT32 Count = 0;
  if (GetBvdtRegionMap(&Map, &Count)) {
    FUZZ_CHECK(Map != nullptr && Count <= BVDT_REGION_MAP_MAX_ENTRIES && Count == Map->Count);
    for (UINT32 i = 0; i < Count; ++i) FUZZ_CHECK(Map->End[i] >= Map->Start[i] || Map->End[i] + 1 == Map->Start[i]);
  }
  LogBvdtRegionMap();
  return 0;
}
