/*
 * Builds the single live Platform and publishes it through a file-scope pointer that Current and
 * Exists read. The constructor creates memory, the protocol database and the devices, maps the
 * CMOS clock onto two I/O ports, fills the service tables, installs the device protocols and
 * points the system table at them. Volumes and the capsule progress protocol are added on demand.
 * Each change to the configuration tables seals the system table header again.
 */
#include "sim/uefi/platform.h"

#include <cstdio>
#include <cstdlib>

#include "sim/uefi/services.h"
#include "uefi/protocols/simple_text_in.h"

namespace sim {
namespace {

Platform *gCurrent = nullptr;

CHAR16 kFirmwareVendor[] = u"Simulated Platform";

}  // namespace

Platform::Platform() {
  // A second Platform aborts here directly rather than through ReportFailure, so a test's failure
  // handler cannot let two of them run.
  if (gCurrent != nullptr) {
    std::fprintf(stderr, "simulated platform: only one Platform may live at a time\n");
    std::abort();
  }
  gCurrent = this;
  // The arena is made before the protocol database, which is given a reference to it; clock_ is
  // already built as a member, so cpu_ and rtc_ can keep references to it.
  arena_ = std::make_unique<Arena>();
  protocols_ = std::make_unique<ProtocolDatabase>(*arena_);
  conOut_ = std::make_unique<ConsoleOut>();
  conIn_ = std::make_unique<ConsoleIn>();
  pci_ = std::make_unique<PciConfigSpace>();
  cpu_ = std::make_unique<CpuArch>(clock_);
  rtc_ = std::make_unique<CmosRtc>(clock_);
  io_.Register(CmosRtc::kIndexPort, 2,
               {[this](uint16_t port, uint8_t) -> uint32_t {
                  // The access width is ignored: the index port goes to the index register, and
                  // the next port goes to the data register.
                  return port == CmosRtc::kIndexPort ? rtc_->ReadIndex() : rtc_->ReadData();
                },
                [this](uint16_t port, uint8_t, uint32_t value) {
                  if (port == CmosRtc::kIndexPort)
                    rtc_->WriteIndex(static_cast<uint8_t>(value));
                  else
                    rtc_->WriteData(static_cast<uint8_t>(value));
                }});

  FillBootServices(bootServices_);
  FillRuntimeServices(runtimeServices_);

  EFI_HANDLE conIn = nullptr, conOut = nullptr, pci = nullptr, cpu = nullptr;
  protocols_->Install(&conIn, &gEfiSimpleTextInProtocolGuid, conIn_->Protocol());
  protocols_->Install(&conOut, &gEfiSimpleTextOutProtocolGuid, conOut_->Protocol());
  protocols_->Install(&pci, &gEfiPciRootBridgeIoProtocolGuid, pci_->Protocol());
  protocols_->Install(&cpu, &gEfiCpuArchProtocolGuid, cpu_->Protocol());

  systemTable_.FirmwareVendor = kFirmwareVendor;
  systemTable_.FirmwareRevision = 0x00010000;
  systemTable_.ConsoleInHandle = conIn;
  systemTable_.ConIn = conIn_->Protocol();
  systemTable_.ConsoleOutHandle = conOut;
  systemTable_.ConOut = conOut_->Protocol();
  // StdErr shares ConOut's handle and protocol, so error output lands on the same screen and
  // transcripts.
  systemTable_.StandardErrorHandle = conOut;
  systemTable_.StdErr = conOut_->Protocol();
  systemTable_.RuntimeServices = &runtimeServices_;
  systemTable_.BootServices = &bootServices_;
  // Sealing comes last so that the header is computed over the finished table.
  SealSystemTable();
}

// Clearing the pointer lets a later Platform be made once this one is gone.
Platform::~Platform() { gCurrent = nullptr; }

Platform &Platform::Current() {
  if (gCurrent == nullptr) {
    std::fprintf(stderr, "simulated platform: a platform service was used with no Platform alive\n");
    std::abort();
  }
  return *gCurrent;
}

bool Platform::Exists() { return gCurrent != nullptr; }

CapsuleProgress &Platform::InstallCapsuleProgress() {
  // Later calls return the existing record without installing a second protocol.
  if (!progress_) {
    progress_ = std::make_unique<CapsuleProgress>();
    EFI_HANDLE handle = nullptr;
    protocols_->Install(&handle, &kCapsuleProgressProtocolGuid, progress_->Protocol());
  }
  return *progress_;
}

Volume &Platform::AddVolume(const std::filesystem::path &directory, DeviceKind kind) {
  uint8_t port = 0;
  // The port number counts earlier volumes of the same kind, e.g. the second volume of a kind gets
  // port 1.
  for (const auto &volume : volumes_) port += volume->Kind() == kind ? 1 : 0;
  volumes_.push_back(std::make_unique<Volume>(*protocols_, directory, kind, port));
  return *volumes_.back();
}

EFI_STATUS Platform::InstallConfigurationTable(const EFI_GUID &guid, VOID *table) {
  auto it = configTables_.begin();
  while (it != configTables_.end() && !(it->VendorGuid == guid)) ++it;
  if (table == nullptr) {
    // Removing a GUID that is not present returns before sealing, so the header is left as it was.
    if (it == configTables_.end()) return EFI_NOT_FOUND;
    configTables_.erase(it);
  } else if (it != configTables_.end()) {
    // Replacing an entry keeps its position in the table.
    it->VendorTable = table;
  } else {
    configTables_.push_back({guid, table});
  }
  SealSystemTable();
  return EFI_SUCCESS;
}

void Platform::SealSystemTable() {
  systemTable_.NumberOfTableEntries = configTables_.size();
  // The table points into the vector's storage, which push_back and erase may move, so the pointer
  // and the count are refreshed on every change; an empty list gives NULL.
  systemTable_.ConfigurationTable = configTables_.empty() ? nullptr : configTables_.data();
  SealTableHeader(systemTable_.Hdr, EFI_SYSTEM_TABLE_SIGNATURE, sizeof systemTable_);
}

}  // namespace sim
