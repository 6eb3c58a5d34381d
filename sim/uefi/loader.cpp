#include "sim/uefi/loader.h"

#include <cstring>

#include "sim/uefi/platform.h"

namespace sim {
namespace {

constexpr uint16_t kMachineX64 = 0x8664;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr size_t kSectionHeaderSize = 40;

template <typename T>
T Get(std::span<const uint8_t> bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

bool Fail(std::string *reason, const char *text) {
  if (reason != nullptr) *reason = text;
  return false;
}

struct Section {
  uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};

bool ReadSections(std::span<const uint8_t> bytes, const PeLayout &layout, size_t table, std::vector<Section> &out,
                  std::string *reason) {
  for (uint16_t i = 0; i < layout.numberOfSections; ++i) {
    size_t at = table + i * kSectionHeaderSize;
    Section s{Get<uint32_t>(bytes, at + 8), Get<uint32_t>(bytes, at + 12), Get<uint32_t>(bytes, at + 16),
              Get<uint32_t>(bytes, at + 20)};
    uint64_t extent = uint64_t{s.virtualAddress} + (s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize);
    if (extent > layout.sizeOfImage) return Fail(reason, "a section ends past SizeOfImage");
    if (uint64_t{s.rawOffset} + s.rawSize > bytes.size()) return Fail(reason, "a section's raw data ends past the file");
    out.push_back(s);
  }
  return true;
}

}  // namespace

std::optional<PeLayout> ParsePe(std::span<const uint8_t> bytes, std::string *reason) {
  std::vector<Section> sections;
  if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return Fail(reason, "no MZ header"), std::nullopt;
  uint64_t pe = Get<uint32_t>(bytes, 0x3C);
  if (pe + 24 > bytes.size() || std::memcmp(bytes.data() + pe, "PE\0\0", 4) != 0)
    return Fail(reason, "no PE signature"), std::nullopt;
  if (Get<uint16_t>(bytes, pe + 4) != kMachineX64) return Fail(reason, "not an x86-64 image"), std::nullopt;
  PeLayout layout{};
  layout.numberOfSections = Get<uint16_t>(bytes, pe + 6);
  uint16_t optionalSize = Get<uint16_t>(bytes, pe + 20);
  uint64_t optional = pe + 24;
  if (optionalSize < 64 || optional + optionalSize > bytes.size()) return Fail(reason, "optional header cut"), std::nullopt;
  if (Get<uint16_t>(bytes, optional) != kPe32PlusMagic) return Fail(reason, "not PE32+"), std::nullopt;
  layout.entryPointRva = Get<uint32_t>(bytes, optional + 16);
  layout.sizeOfImage = Get<uint32_t>(bytes, optional + 56);
  layout.sizeOfHeaders = Get<uint32_t>(bytes, optional + 60);
  uint64_t table = optional + optionalSize;
  uint64_t tableEnd = table + uint64_t{layout.numberOfSections} * kSectionHeaderSize;
  if (tableEnd > bytes.size() || tableEnd > layout.sizeOfHeaders) return Fail(reason, "section table cut"), std::nullopt;
  if (layout.sizeOfHeaders > bytes.size() || layout.sizeOfHeaders > layout.sizeOfImage)
    return Fail(reason, "SizeOfHeaders too large"), std::nullopt;
  if (layout.entryPointRva >= layout.sizeOfImage) return Fail(reason, "entry point outside the image"), std::nullopt;
  if (!ReadSections(bytes, layout, table, sections, reason)) return std::nullopt;
  return layout;
}

EFI_HANDLE Platform::InstallImage(std::unique_ptr<ImageRecord> record, const ImageLoadOptions &options) {
  EFI_LOADED_IMAGE_PROTOCOL &image = *record->image;
  image.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
  image.ParentHandle = options.parentHandle;
  image.SystemTable = &systemTable_;
  image.DeviceHandle = options.deviceHandle;
  image.FilePath = options.filePath;
  record->loadOptions = options.loadOptions;
  if (!record->loadOptions.empty()) {
    record->loadOptions.push_back(u'\0');
    image.LoadOptions = record->loadOptions.data();
    image.LoadOptionsSize = static_cast<UINT32>(record->loadOptions.size() * sizeof(CHAR16));
  }
  image.ImageBase = reinterpret_cast<VOID *>(record->base);
  image.ImageSize = record->pages * EFI_PAGE_SIZE;
  image.ImageCodeType = EfiBootServicesCode;
  image.ImageDataType = EfiBootServicesData;
  image.Unload = nullptr;
  protocols_->Install(&record->handle, &gEfiLoadedImageProtocolGuid, &image);
  images_.push_back(std::move(record));
  return images_.back()->handle;
}

LoadResult Platform::LoadImage(std::span<const uint8_t> pe, EFI_IMAGE_ENTRY_POINT entry,
                               const ImageLoadOptions &options) {
  std::string reason;
  std::optional<PeLayout> layout = ParsePe(pe, &reason);
  if (!layout || entry == nullptr) {
    ReportFailure("LoadImage: " + (layout ? std::string("no entry point given") : reason));
    return {EFI_LOAD_ERROR, nullptr, nullptr};
  }
  auto record = std::make_unique<ImageRecord>();
  record->image = std::make_unique<EFI_LOADED_IMAGE_PROTOCOL>();
  record->base = arena_->AllocatePlatformPages(layout->sizeOfImage, kPagesLimit - 1, EfiBootServicesCode);
  if (record->base == 0) return {EFI_OUT_OF_RESOURCES, nullptr, nullptr};
  record->pages = EFI_SIZE_TO_PAGES(layout->sizeOfImage);

  // Headers, then each section at its address; the rest stays zero.
  auto *memory = static_cast<uint8_t *>(Arena::Pointer(record->base));
  std::memcpy(memory, pe.data(), layout->sizeOfHeaders);
  uint64_t optional = Get<uint32_t>(pe, 0x3C) + 24;
  uint64_t table = optional + Get<uint16_t>(pe, Get<uint32_t>(pe, 0x3C) + 20);
  for (uint16_t i = 0; i < layout->numberOfSections; ++i) {
    uint64_t at = table + i * kSectionHeaderSize;
    uint32_t virtualSize = Get<uint32_t>(pe, at + 8), virtualAddress = Get<uint32_t>(pe, at + 12);
    uint32_t rawSize = Get<uint32_t>(pe, at + 16), rawOffset = Get<uint32_t>(pe, at + 20);
    uint32_t copy = virtualSize != 0 && virtualSize < rawSize ? virtualSize : rawSize;
    std::memcpy(memory + virtualAddress, pe.data() + rawOffset, copy);
  }

  EFI_HANDLE handle = InstallImage(std::move(record), options);
  auto *image = static_cast<EFI_LOADED_IMAGE_PROTOCOL *>(protocols_->Find(handle, gEfiLoadedImageProtocolGuid));
  EFI_STATUS status = entry(handle, &systemTable_);
  return {status, handle, image};
}

EFI_HANDLE Platform::CreateImageHandle(const ImageLoadOptions &options) {
  auto record = std::make_unique<ImageRecord>();
  record->image = std::make_unique<EFI_LOADED_IMAGE_PROTOCOL>();
  record->base = 0;
  record->pages = 0;
  return InstallImage(std::move(record), options);
}

EFI_STATUS Platform::UnloadImage(EFI_HANDLE handle) {
  auto it = images_.begin();
  while (it != images_.end() && (*it)->handle != handle) ++it;
  if (it == images_.end() || handle == nullptr) return EFI_INVALID_PARAMETER;
  EFI_LOADED_IMAGE_PROTOCOL *image = (*it)->image.get();
  if (image->Unload == nullptr) return EFI_UNSUPPORTED;
  EFI_STATUS status = image->Unload(handle);
  if (EFI_ERROR(status)) return status;
  protocols_->Uninstall(handle, &gEfiLoadedImageProtocolGuid, image);
  if ((*it)->pages != 0) arena_->FreePlatformPages((*it)->base, (*it)->pages * EFI_PAGE_SIZE);
  images_.erase(it);
  return EFI_SUCCESS;
}

}  // namespace sim
