// The customize-data list of a run.
#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/components/customize_data.h"

static constexpr UINT32 CUSTOMIZE_DATA_ENTRIES = 9;

struct CustomizeDataEntry {
  UINT8 Type;
  UINT8 Flag;
  VOID *Data;
};

static CustomizeDataEntry CustomizeDataList[CUSTOMIZE_DATA_ENTRIES] = {};
static UINT8 CustomizeDataCount = 0;

// Drops the entries and the count without freeing anything, so data still held must go through
// FreeCustomizeData first.
VOID ResetCustomizeDataList() {
  CustomizeDataCount = 0;
  for (CustomizeDataEntry &Entry : CustomizeDataList) Entry = {};
}

// Frees the data of the first CustomizeDataCount entries only. The count itself is not reset here.
VOID FreeCustomizeData() {
  for (UINT32 i = 0; i < CustomizeDataCount && i < CUSTOMIZE_DATA_ENTRIES; ++i) {
    LogMessage(LogLevelDetail, u" Free cusotmize data [%d]\r\n", i);
    FreeMemory(&CustomizeDataList[i].Data);
  }
}
