/*
 * Checks PE32+ headers and carries out the Platform's image operations. Parse checks the DOS, PE
 * and optional headers and the section table against the byte count and SizeOfImage, and collects
 * each section's ranges. ParsePe gives callers only the layout, while LoadImage uses the sections
 * to copy the image into arena pages. InstallImage, shared by LoadImage and CreateImageHandle,
 * fills a Loaded Image protocol and keeps the record; UnloadImage undoes this only after the
 * image's own Unload succeeds.
 */
#include "sim/uefi/loader.h"

#include <algorithm>
#include <cstring>

#include "sim/uefi/platform.h"

namespace sim {
namespace {

constexpr uint16_t kMachineX64 = 0x8664;
constexpr uint16_t kPe32PlusMagic = 0x20B;
constexpr size_t kSectionHeaderSize = 40;

// memcpy reads unaligned offsets without an alignment fault; the caller must already have checked
// that offset + sizeof(T) lies inside bytes.
template <typename T>
T Get(std::span<const uint8_t> bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

struct Section {
  uint32_t virtualSize, virtualAddress, rawSize, rawOffset;
};

struct ParsedPe {
  PeLayout layout;
  std::vector<Section> sections;
};

// Every offset and size is checked against the bytes and SizeOfImage before
// anything is copied.
std::optional<ParsedPe> Parse(std::span<const uint8_t> bytes, std::string &reason) {
  auto fail = [&](const char *text) {
    reason = text;
    return std::nullopt;
  };
  // 40h bytes cover the DOS header up to and including the field at 3Ch that holds the PE header
  // offset.
  if (bytes.size() < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return fail("no MZ header");
  uint64_t pe = Get<uint32_t>(bytes, 0x3C);
  // pe is 64-bit, so pe + 24 cannot wrap; 24 bytes cover the signature and the 20-byte file
  // header, whose fields at pe+4, pe+6 and pe+20 are read next.
  if (pe + 24 > bytes.size() || std::memcmp(bytes.data() + pe, "PE\0\0", 4) != 0) return fail("no PE signature");
  if (Get<uint16_t>(bytes, pe + 4) != kMachineX64) return fail("not an x86-64 image");
  ParsedPe parsed{};
  PeLayout &layout = parsed.layout;
  layout.numberOfSections = Get<uint16_t>(bytes, pe + 6);
  uint16_t optionalSize = Get<uint16_t>(bytes, pe + 20);
  uint64_t optional = pe + 24;
  // 64 bytes is the smallest optional header holding every field read here, the last being
  // SizeOfHeaders at offset 60.
  if (optionalSize < 64 || optional + optionalSize > bytes.size()) return fail("optional header cut");
  if (Get<uint16_t>(bytes, optional) != kPe32PlusMagic) return fail("not PE32+");
  layout.entryPointRva = Get<uint32_t>(bytes, optional + 16);
  layout.sizeOfImage = Get<uint32_t>(bytes, optional + 56);
  layout.sizeOfHeaders = Get<uint32_t>(bytes, optional + 60);
  uint64_t table = optional + optionalSize;
  uint64_t tableEnd = table + uint64_t{layout.numberOfSections} * kSectionHeaderSize;
  // The table must end inside the headers because only SizeOfHeaders bytes are copied as headers;
  // e.g. 3 sections starting at 188h end at 200h, so SizeOfHeaders must be at least 200h.
  if (tableEnd > bytes.size() || tableEnd > layout.sizeOfHeaders) return fail("section table cut");
  if (layout.sizeOfHeaders > bytes.size() || layout.sizeOfHeaders > layout.sizeOfImage)
    return fail("SizeOfHeaders too large");
  if (layout.entryPointRva >= layout.sizeOfImage) return fail("entry point outside the image");
  for (uint16_t i = 0; i < layout.numberOfSections; ++i) {
    uint64_t at = table + i * kSectionHeaderSize;
    // Offsets 8, 12, 16 and 20 of a section header are VirtualSize, VirtualAddress, SizeOfRawData
    // and PointerToRawData.
    Section s{Get<uint32_t>(bytes, at + 8), Get<uint32_t>(bytes, at + 12), Get<uint32_t>(bytes, at + 16),
              Get<uint32_t>(bytes, at + 20)};
    // Bounding the larger size covers whatever LoadImage copies; e.g. VirtualAddress 1000h with
    // raw size 400h fails when SizeOfImage is 1200h.
    if (uint64_t{s.virtualAddress} + std::max(s.virtualSize, s.rawSize) > layout.sizeOfImage)
      return fail("a section ends past SizeOfImage");
    if (uint64_t{s.rawOffset} + s.rawSize > bytes.size()) return fail("a section's raw data ends past the file");
    parsed.sections.push_back(s);
  }
  return parsed;
}

}  // namespace

std::optional<PeLayout> ParsePe(std::span<const uint8_t> bytes, std::string *reason) {
  std::string why;
  std::optional<ParsedPe> parsed = Parse(bytes, why);
  // reason is written even on success, when it is empty.
  if (reason != nullptr) *reason = why;
  if (!parsed) return std::nullopt;
  return parsed->layout;
}

// The record owns the Loaded Image structure and the load options string, so the pointers placed
// in the protocol stay valid for as long as the record stays in images_.
EFI_HANDLE Platform::InstallImage(std::unique_ptr<ImageRecord> record, const ImageLoadOptions &options) {
  EFI_LOADED_IMAGE_PROTOCOL &image = *record->image;
  image.Revision = EFI_LOADED_IMAGE_PROTOCOL_REVISION;
  image.ParentHandle = options.parentHandle;
  image.SystemTable = &systemTable_;
  image.DeviceHandle = options.deviceHandle;
  image.FilePath = options.filePath;
  record->loadOptions = options.loadOptions;
  if (!record->loadOptions.empty()) {
    // A terminator is added only to non-empty options; LoadOptionsSize counts bytes including it,
    // e.g. u"ab" gives 3 units, 6 bytes. Empty options leave LoadOptions NULL and the size zero.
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
  // The handle returned is whatever Install left in record->handle.
  return images_.back()->handle;
}

LoadResult Platform::LoadImage(std::span<const uint8_t> pe, EFI_IMAGE_ENTRY_POINT entry,
                               const ImageLoadOptions &options) {
  std::string reason;
  std::optional<ParsedPe> parsed = Parse(pe, reason);
  // Bad bytes and a missing entry both give EFI_LOAD_ERROR with no handle; refusal tells them
  // apart.
  if (!parsed || entry == nullptr) {
    return {EFI_LOAD_ERROR, nullptr, nullptr, parsed ? std::string("no entry point given") : reason};
  }
  const PeLayout &layout = parsed->layout;
  auto record = std::make_unique<ImageRecord>();
  record->image = std::make_unique<EFI_LOADED_IMAGE_PROTOCOL>();
  record->base = arena_->AllocatePlatformPages(layout.sizeOfImage, kPagesLimit - 1, EfiBootServicesCode);
  if (record->base == 0) return {EFI_OUT_OF_RESOURCES, nullptr, nullptr, "no room for the image"};
  // Rounds up, e.g. a SizeOfImage of 1800h takes 2 pages.
  record->pages = EFI_SIZE_TO_PAGES(layout.sizeOfImage);

  // Headers, then each section at its address; the rest stays zero.
  auto *memory = static_cast<uint8_t *>(Arena::Pointer(record->base));
  std::memcpy(memory, pe.data(), layout.sizeOfHeaders);
  for (const Section &section : parsed->sections) {
    // A zero VirtualSize copies the whole raw data; otherwise the smaller size is copied, so e.g.
    // VirtualSize 120h with raw size 200h copies 120h bytes, and a VirtualSize above the raw size
    // leaves the tail uncopied.
    uint32_t copy = section.virtualSize != 0 ? std::min(section.virtualSize, section.rawSize) : section.rawSize;
    std::memcpy(memory + section.virtualAddress, pe.data() + section.rawOffset, copy);
  }

  EFI_HANDLE handle = InstallImage(std::move(record), options);
  // The protocol is looked up again because the record now belongs to images_.
  auto *image = static_cast<EFI_LOADED_IMAGE_PROTOCOL *>(protocols_->Find(handle, gEfiLoadedImageProtocolGuid));
  // The entry runs only after the handle exists, so it can open its own Loaded Image; its status
  // is passed back unchanged.
  EFI_STATUS status = entry(handle, &systemTable_);
  return {status, handle, image, {}};
}

EFI_HANDLE Platform::CreateImageHandle(const ImageLoadOptions &options) {
  auto record = std::make_unique<ImageRecord>();
  record->image = std::make_unique<EFI_LOADED_IMAGE_PROTOCOL>();
  // Zero pages makes UnloadImage skip freeing memory for this handle.
  record->base = 0;
  record->pages = 0;
  return InstallImage(std::move(record), options);
}

EFI_STATUS Platform::UnloadImage(EFI_HANDLE handle) {
  auto it = images_.begin();
  while (it != images_.end() && (*it)->handle != handle) ++it;
  // A NULL handle is refused even when the search matched a record.
  if (it == images_.end() || handle == nullptr) return EFI_INVALID_PARAMETER;
  EFI_LOADED_IMAGE_PROTOCOL *image = (*it)->image.get();
  if (image->Unload == nullptr) return EFI_UNSUPPORTED;
  EFI_STATUS status = image->Unload(handle);
  // When Unload fails, the protocol, the pages and the record all stay.
  if (EFI_ERROR(status)) return status;
  protocols_->Uninstall(handle, &gEfiLoadedImageProtocolGuid, image);
  if ((*it)->pages != 0) arena_->FreePlatformPages((*it)->base, (*it)->pages * EFI_PAGE_SIZE);
  // Erasing the record frees the Loaded Image structure and the load options, only after the
  // protocol has been uninstalled.
  images_.erase(it);
  return EFI_SUCCESS;
}

}  // namespace sim
