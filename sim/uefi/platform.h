// The simulated laptop of one test process: memory, system table, boot and
// runtime services, protocol database, consoles, volumes, PCI, I/O ports
// (with the CMOS clock), CPU timer, capsule progress and the image loader.
//
// At most one Platform lives at a time (its memory sits at fixed addresses and
// the services find it without a This pointer). Each test runs in its own
// process, so there is no reset: make a Platform, use it, let it go.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "sim/uefi/acpi.h"
#include "sim/uefi/arena.h"
#include "sim/uefi/capsule_progress.h"
#include "sim/uefi/clock.h"
#include "sim/uefi/cmos_rtc.h"
#include "sim/uefi/console_in.h"
#include "sim/uefi/console_out.h"
#include "sim/uefi/cpu_arch.h"
#include "sim/uefi/failure.h"
#include "sim/uefi/io_bus.h"
#include "sim/uefi/loader.h"
#include "sim/uefi/pci.h"
#include "sim/uefi/protocol_db.h"
#include "sim/uefi/volume.h"
#include "uefi/system_table.h"

namespace sim {

class Platform {
 public:
  // Installs on their own handles: console in and out, the PCI root bridge
  // and the CPU Architecture protocol.
  Platform();
  ~Platform();
  Platform(const Platform &) = delete;
  Platform &operator=(const Platform &) = delete;

  // The live platform; reports a failure and aborts when there is none.
  static Platform &Current();
  static bool Exists();

  EFI_SYSTEM_TABLE *SystemTable() { return &systemTable_; }
  EFI_BOOT_SERVICES *BootServices() { return &bootServices_; }
  EFI_RUNTIME_SERVICES *RuntimeServices() { return &runtimeServices_; }

  Arena &Memory() { return *arena_; }
  ProtocolDatabase &Protocols() { return *protocols_; }
  VirtualClock &Clock() { return clock_; }
  ConsoleOut &Console() { return *conOut_; }
  ConsoleIn &Keys() { return *conIn_; }
  PciConfigSpace &Pci() { return *pci_; }
  IoBus &Io() { return io_; }
  CmosRtc &Rtc() { return *rtc_; }  // on ports 70h and 71h of Io()
  CpuArch &Cpu() { return *cpu_; }

  // Installs the capsule update progress protocol (once) and gives its record.
  CapsuleProgress &InstallCapsuleProgress();
  CapsuleProgress *Progress() { return progress_.get(); }  // NULL when not installed

  // A volume backed by the host directory (which must exist). Handles are
  // created in call order, the order LocateHandleBuffer answers in.
  Volume &AddVolume(const std::filesystem::path &directory, DeviceKind kind);
  const std::vector<std::unique_ptr<Volume>> &Volumes() const { return volumes_; }

  // Adds or replaces a configuration table entry (NULL table removes it).
  EFI_STATUS InstallConfigurationTable(const EFI_GUID &guid, VOID *table);

  // Copies the image into arena pages, creates its handle with a Loaded Image
  // protocol (Unload NULL until the entry sets it) and calls entry.
  // On failure of the entry point the handle, its Loaded Image, whatever else
  // the entry installed and the image pages all stay, so that tests can see
  // what a failed load left behind. Bytes that are not a PE32+ image give
  // EFI_LOAD_ERROR, no handle and the reason in `refusal`.
  LoadResult LoadImage(std::span<const uint8_t> pe, EFI_IMAGE_ENTRY_POINT entry,
                       const ImageLoadOptions &options = {});
  // A handle with a Loaded Image protocol and no code: the front end's own
  // image, so that the driver can find the volume it was started from.
  EFI_HANDLE CreateImageHandle(const ImageLoadOptions &options);
  // Calls the image's Unload when it is set (EFI_UNSUPPORTED otherwise). On
  // success the Loaded Image protocol is removed and the pages are freed.
  EFI_STATUS UnloadImage(EFI_HANDLE image);

  // ResetSystem calls, in order. The simulated ResetSystem returns to its
  // caller (real firmware would not).
  const std::vector<EFI_RESET_TYPE> &ResetCalls() const { return resetCalls_; }
  void RecordReset(EFI_RESET_TYPE type) { resetCalls_.push_back(type); }

 private:
  struct ImageRecord {
    EFI_HANDLE handle;
    std::unique_ptr<EFI_LOADED_IMAGE_PROTOCOL> image;
    uint64_t base;
    uint64_t pages;
    std::u16string loadOptions;
  };
  EFI_HANDLE InstallImage(std::unique_ptr<ImageRecord> record, const ImageLoadOptions &options);
  void SealSystemTable();

  std::unique_ptr<Arena> arena_;
  std::unique_ptr<ProtocolDatabase> protocols_;
  VirtualClock clock_;
  std::unique_ptr<ConsoleOut> conOut_;
  std::unique_ptr<ConsoleIn> conIn_;
  std::unique_ptr<PciConfigSpace> pci_;
  IoBus io_;
  std::unique_ptr<CmosRtc> rtc_;
  std::unique_ptr<CpuArch> cpu_;
  std::unique_ptr<CapsuleProgress> progress_;
  std::vector<std::unique_ptr<Volume>> volumes_;
  std::vector<std::unique_ptr<ImageRecord>> images_;
  std::vector<EFI_CONFIGURATION_TABLE> configTables_;
  std::vector<EFI_RESET_TYPE> resetCalls_;

  EFI_SYSTEM_TABLE systemTable_{};
  EFI_BOOT_SERVICES bootServices_{};
  EFI_RUNTIME_SERVICES runtimeServices_{};
};

}  // namespace sim
