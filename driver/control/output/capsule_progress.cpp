#include "control/output/capsule_progress.h"

#include "base/log.h"
#include "firmware/layout/flash_part.h"
#include "image_slots.h"
#include "uefi/globals.h"

namespace {

// The firmware's capsule update progress protocol: only its first member is
// used, which takes the percentage and answers nothing the driver reads.
struct CapsuleUpdateProgressProtocol {
  VOID(EFIAPI *ReportPercentage)(UINT8 Percentage);
};

constexpr EFI_GUID kCapsuleUpdateProgressProtocolGuid = {
    0x142B9A2A, 0x2E71, 0x486F, {0x80, 0xBD, 0x5B, 0x7B, 0xDA, 0xC1, 0xDE, 0xEC}};

// Kept for the life of the driver once located.
CapsuleUpdateProgressProtocol *ProgressProtocol = nullptr;

// Sizes are added in 64 bits: no total wraps, whatever the slots claim.
UINT64 Total = 0;
UINT64 BiosBase = 0;
UINT64 DeviceFirmwareBase = 0;

UINT32 SlotSize(ImageSlotId Id) {
  const ImageSlot *Slot = GetImageSlot(Id);
  return Slot != nullptr ? Slot->DataSize : 0;
}

// The components written before the BIOS, in the order their phases come.
constexpr ImageSlotId kBinarySlots[] = {
    ImageSlotId::Ec,  ImageSlotId::Ish, ImageSlotId::Pdt,     ImageSlotId::Iom,
    ImageSlotId::MgPhy, ImageSlotId::Tbt, ImageSlotId::Retimer, ImageSlotId::Me,
};
constexpr const CHAR16 *kBinarySlotLines[] = {
    u"      EC Image Size: 0x%X\r\n", u"     ISH Image Size: 0x%X\r\n", u"     PDT Image Size: 0x%X\r\n",
    u"     IOM Image Size: 0x%X\r\n", u"   MGPHY Image Size: 0x%X\r\n", u"     TBT Image Size: 0x%X\r\n",
    u" Retimer Image Size: 0x%X\r\n", u"      ME Image Size: 0x%X\r\n",
};
static_assert(sizeof(kBinarySlots) / sizeof(kBinarySlots[0]) == sizeof(kBinarySlotLines) / sizeof(kBinarySlotLines[0]));

// The bytes of the binary components before the given one (EC first).
UINT64 BinaryBytesBefore(UINTN Count) {
  UINT64 Sum = 0;
  for (UINTN Index = 0; Index < Count; Index++) Sum += SlotSize(kBinarySlots[Index]);
  return Sum;
}

// The bytes of the phases that come before the reporting one. Phases 4 to
// 10 (ISH .. native ME) start after the EC and the components before them.
UINT64 PhaseBase(UINT32 Phase) {
  switch (Phase) {
    case CAPSULE_PROGRESS_DEVICE_FIRMWARE: return DeviceFirmwareBase + BiosBase;
    case CAPSULE_PROGRESS_EC: return BiosBase + SlotSize(ImageSlotId::DeviceFw);
    case CAPSULE_PROGRESS_COMPLETE: return Total;
    default: break;
  }
  if (Phase >= CAPSULE_PROGRESS_ISH && Phase <= CAPSULE_PROGRESS_NATIVE_ME)
    return BinaryBytesBefore(Phase - CAPSULE_PROGRESS_ISH + 1);
  return 0;  // BIOS, the EC region, and any phase that is not one
}

// Logs through a 32-bit format: the figures are shown cut to 32 bits.
UINT32 Shown(UINT64 Value) { return static_cast<UINT32>(Value); }

}  // namespace

BOOLEAN InitCapsuleUpdateProgressProtocol() {
  TraceEnter("InitCapsuleUpdateProgressProtocol");
  if (ProgressProtocol != nullptr) {
    TraceExit("InitCapsuleUpdateProgressProtocol", u"Protocol already located");
    return TRUE;
  }
  VOID *Interface = nullptr;
  EFI_STATUS Status = gBS->LocateProtocol(&kCapsuleUpdateProgressProtocolGuid, nullptr, &Interface);
  if (EFI_ERROR(Status) || Interface == nullptr) {
    LogMessage(LogLevelDetail, u"LocateProtocol (gVekCapsuleUpdateProgressProtocolGuid) fail - %r\r\n",
               EFI_ERROR(Status) ? Status : EFI_NOT_FOUND);
    TraceExit("InitCapsuleUpdateProgressProtocol", u"No Vek Capsule Update Progress Protocol");
    return FALSE;
  }
  ProgressProtocol = static_cast<CapsuleUpdateProgressProtocol *>(Interface);
  TraceExit("InitCapsuleUpdateProgressProtocol");
  return TRUE;
}

BOOLEAN InitBinaryCapsuleUpdateProgress() {
  TraceEnter("InitBinaryCapsuleUpdateProgress");
  if (!InitCapsuleUpdateProgressProtocol()) {
    TraceExit("InitBinaryCapsuleUpdateProgress", u"Initial protocol failed");
    return FALSE;
  }
  Total = 0;
  for (UINTN Index = 0; Index < sizeof(kBinarySlots) / sizeof(kBinarySlots[0]); Index++) {
    const UINT32 Size = SlotSize(kBinarySlots[Index]);
    LogMessage(LogLevelDetail, kBinarySlotLines[Index], Size);
    Total += Size;
  }
  LogMessage(LogLevelDetail, u"   Total Image Size: 0x%X\r\n", Shown(Total));
  TraceExit("InitBinaryCapsuleUpdateProgress");
  return TRUE;
}

BOOLEAN InitRomCapsuleUpdateProgress() {
  TraceEnter("InitRomCapsuleUpdateProgress");
  if (!InitCapsuleUpdateProgressProtocol()) {
    TraceExit("InitRomCapsuleUpdateProgress", u"Initial protocol failed");
    return FALSE;
  }
  const UINT32 BiosSize = SlotSize(ImageSlotId::Bios);
  if (BiosSize != 0) BiosBase = GetRomSize();
  const UINT32 DeviceFwSize = SlotSize(ImageSlotId::DeviceFw);
  const UINT32 EcSize = SlotSize(ImageSlotId::Ec);
  Total = BiosBase + DeviceFwSize + EcSize;
  LogMessage(LogLevelDetail, u" BIOS Base Size (0 or ROM Size): 0x%X\r\n", Shown(BiosBase));
  LogMessage(LogLevelDetail, u" BIOS  Image Size: 0x%X\r\n", BiosSize);
  LogMessage(LogLevelDetail, u" DevFW Image Size: 0x%X\r\n", DeviceFwSize);
  LogMessage(LogLevelDetail, u" EC    Image Size: 0x%X\r\n", EcSize);
  LogMessage(LogLevelDetail, u" Total Image Size: 0x%X\r\n", Shown(Total));
  TraceExit("InitRomCapsuleUpdateProgress");
  return TRUE;
}

VOID SetDeviceFirmwareSizeBase(UINT32 Bytes) {
  const UINT32 SlotBytes = SlotSize(ImageSlotId::DeviceFw);
  DeviceFirmwareBase = Bytes < SlotBytes ? Bytes : SlotBytes;
  LogMessage(LogLevelDetail, u" Set device FW size base %3d\r\n", Shown(DeviceFirmwareBase));
}

UINT8 CalculateCapsuleUpdatePercentage(UINT32 Phase, UINT32 Done) {
  if (Total == 0) return 0;
  const UINT64 Base = PhaseBase(Phase);
  UINT64 Percentage = (Base + Done) * 100 / Total;
  // A writer that reports more than its phase holds would show a figure
  // above 100 (or its low byte): the firmware is never told more than 100.
  if (Percentage > 100) Percentage = 100;
  LogMessage(LogLevelDetail, u" [%3d] Base(0x%X) + Update(0x%X) / Total(0x%X)\r\n", static_cast<UINT32>(Percentage),
             Shown(Base), Done, Shown(Total));
  return static_cast<UINT8>(Percentage);
}

VOID UpdateCapsuleUpdatePercentage(UINT32 Phase, UINT32 Done) {
  if (ProgressProtocol == nullptr) return;
  TraceEnter("UpdateCapsuleUpdatePercentage");
  ProgressProtocol->ReportPercentage(CalculateCapsuleUpdatePercentage(Phase, Done));
  TraceExit("UpdateCapsuleUpdatePercentage");
}


VOID ResetCapsuleProgressAtLoad() {
  ProgressProtocol = nullptr;
  Total = 0;
  BiosBase = 0;
  DeviceFirmwareBase = 0;
}
