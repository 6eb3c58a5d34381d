// Every firmware answer the driver decodes: 10h, 11h, 12h, 13h, 17h, 1Eh,
// 21h, 23h, 45h and 41h. The simulated firmware answers the call as the
// default board would; then the fuzz bytes are laid over that answer (XOR,
// so that zero bytes leave a good answer): the first 24 over the registers
// handed back, the rest over the start of both physical buffers. The input's
// first byte chooses the function. Each decoder keeps its lists and texts
// inside their tables, and whatever it keeps for the run is released.
#include <cstring>

#include "base/memory_helpers.h"
#include "firmware/components/conditional_data.h"
#include "firmware/components/device_firmware.h"
#include "firmware/components/ec_part_size.h"
#include "firmware/components/extra_data.h"
#include "firmware/layout/descriptor_regions.h"
#include "firmware/layout/flash_part.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/rom_map.h"
#include "firmware/platform/platform_info.h"
#include "firmware/platform/platform_status.h"
#include "firmware/platform/whole_rom_map.h"
#include "firmware/transport/smi_buffer_state.h"
#include "harness/fuzz_driver.h"

namespace {

const uint8_t *AnswerBytes = nullptr;
size_t AnswerSize = 0;

void XorInto(uint8_t *Target, const uint8_t *Bytes, size_t Size) {
  for (size_t i = 0; i < Size; ++i) Target[i] ^= Bytes[i];
}

// Lays the fuzz bytes over the answer just given.
void Disturb(sim::ZentiCallContext &Context) {
  const size_t RegisterBytes = AnswerSize < sizeof(sim::ZentiRegisters) ? AnswerSize : sizeof(sim::ZentiRegisters);
  XorInto(reinterpret_cast<uint8_t *>(&Context.regs()), AnswerBytes, RegisterBytes);
  const uint8_t *Rest = AnswerBytes + RegisterBytes;
  const size_t RestSize = AnswerSize - RegisterBytes;
  for (const SmiPhysicalBuffer *Buffer : {&SmiBuffers.Buffer1, &SmiBuffers.Buffer2}) {
    if (Buffer->Address == 0) continue;
    const size_t Size = RestSize < Buffer->Size ? RestSize : Buffer->Size;
    XorInto(reinterpret_cast<uint8_t *>(static_cast<uintptr_t>(Buffer->Address)), Rest, Size);
  }
}

// A stand-in for a function the default board does not serve: status 00h,
// then the fuzz bytes.
uint8_t FakeHandler(sim::ZentiCallContext &Context) {
  Context.regs().SetAl(0);
  Disturb(Context);
  return static_cast<uint8_t>(Context.regs().eax);
}

void AskPlatformStatus() {
  FuncIsSupport();
  PowerStatus Power = {};
  GetPowerStatus(&Power);
  static CommandFilterTable Filter;
  GetCommandFilterTable(&Filter);
}

void AskPlatformInfo() {
  static PlatformInfo Info;
  if (FuncGetPlatformInfo(&Info)) {
    FUZZ_CHECK(fuzz::IsTerminated(Info.ModelName, PLATFORM_INFO_TEXT_CHARS));
    FUZZ_CHECK(fuzz::IsTerminated(Info.Version, PLATFORM_INFO_TEXT_CHARS));
  }
}

void AskRomMap() {
  if (SMI_GetPlatformRomMap()) {
    UINT32 PrivateCount = 0, ProtectCount = 0;
    PrivateRegionEntry *Private = nullptr;
    ProtectRegionEntry *Protect = nullptr;
    if (GetPlatformRomMapCopy(&PrivateCount, &Private, &ProtectCount, &Protect)) {
      FUZZ_CHECK_LE(PrivateCount * sizeof(PrivateRegionEntry), PRIVATE_LIST_BUFFER_SIZE);
      FUZZ_CHECK_LE(ProtectCount * sizeof(ProtectRegionEntry), PROTECT_LIST_BUFFER_SIZE);
      FreeMemory(&Private);
      FreeMemory(&Protect);
    }
  }
  SetPlatformRomMapCache(0, nullptr, 0, nullptr);
}

void AskFlashPart() {
  StartFlashPartRun();
  if (FuncGetFlashPartInfo()) FUZZ_CHECK_LE(GetBlockTableRowCount(), MAX_FLASH_BLOCK_COUNT);
  StartFlashPartRun();
}

void AskDescriptorMap() {
  StartExternalRegionRun();
  static UINT8 Descriptor[0x1000];
  FuncGetExternalRegionMap(Descriptor, sizeof(Descriptor));
  ExternalRegionSummary Summary = {};
  GetExternalRegionMap(&Summary);
  StartExternalRegionRun();
}

void AskWholeRomMap() {
  FuncGetWholeRomMap();
  static WholeRomRegion Regions[256];
  UINT8 Count = 0;
  SMI_GetWholeRomMap(Regions, &Count);
  FUZZ_CHECK_LE(Count, 200);
}

void AskEcParts() {
  if (FuncGetEcPartInfo(0x20000)) {
    const EcPartTable *Table = GetEcPartTable();
    FUZZ_CHECK(Table != nullptr && Table->PartCount <= MAX_EC_PARTS);
  }
}

void AskDeviceFirmware() {
  DeviceFirmwareInfo Info = {};
  static UINT8 Image[0x100];
  if (SMI_GetDeviceFirmwareInfo(1, Image, sizeof(Image), &Info))
    FUZZ_CHECK(fuzz::IsTerminated(Info.Description, 40));
}

void AskConditionalData() {
  static const UINT8 Version[16] = {'1', '.', '0', '2'};
  UINT8 Pass = 0;
  SMI_CheckConditionalData(1, 0, sizeof(Version), Version, &Pass);
  SMI_CheckEcVersion(Version, sizeof(Version), &Pass);
}

void AskExtraData() {
  ExtraDataOutput Output = {};
  FuncZenti_41h(1, 0, 0, &Output);
  static UINT8 Data[0x200];
  ExtraDataAnswer Answer = {};
  SMI_41h(2, 0, 0, Data, sizeof(Data), &Answer);
  SMI_IsSupportPfat();
}

struct AnswerCase {
  uint8_t Function;
  void (*Ask)();
};

constexpr AnswerCase kCases[] = {
    {0x10, AskPlatformStatus}, {0x11, AskPlatformInfo},  {0x12, AskRomMap},
    {0x13, AskFlashPart},      {0x17, AskDescriptorMap}, {0x1E, AskWholeRomMap},
    {0x21, AskEcParts},        {0x23, AskDeviceFirmware}, {0x45, AskConditionalData},
    {0x41, AskExtraData},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  if (Size == 0) return 0;
  sim::SimulatedFirmware &Firmware = fuzz::Firmware();
  const AnswerCase &Case = kCases[Data[0] % (sizeof(kCases) / sizeof(kCases[0]))];
  AnswerBytes = Data + 1;
  AnswerSize = Size - 1;

  sim::ZentiHandler &Handler = Firmware.handler();
  const bool Served = Handler.HasHandler(Case.Function);
  if (Served)
    Handler.SetAnswerHook(Case.Function, Disturb);
  else
    Handler.SetHandler(Case.Function, FakeHandler);
  // A decoder may keep the last answer's text for the driver's life (the EC
  // version of 45h), replacing the one before: ask once plainly first.
  static bool Asked[sizeof(kCases) / sizeof(kCases[0])];
  if (!Asked[&Case - kCases]) {
    Asked[&Case - kCases] = true;
    AnswerSize = 0;
    Case.Ask();
    AnswerSize = Size - 1;
  }
  {
    fuzz::MemoryBalance Balance;
    Case.Ask();
  }
  if (Served)
    Handler.ClearFaults(Case.Function);
  else
    Handler.SetHandler(Case.Function, nullptr);
  Handler.ClearCalls();
  return 0;
}
