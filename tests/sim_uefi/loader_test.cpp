/*
 * Tests loading PE32+ images into the simulation. TinyPe builds a minimal image byte by byte.
 * LoadImage copies it into page memory, puts a loaded-image protocol on a new handle and calls a
 * host function as the entry point. Entry records what it is given in the global gEntry,
 * optionally sets the image's Unload and installs a marker protocol. This lets tests check
 * handles, memory layout, load options, failing entries and unload results. The fixture
 * constructor resets gEntry, because every test shares it.
 */
#include <cstring>

#include "sim/uefi/loader.h"
#include "sim_fixture.h"

namespace {

// Writes value in host byte order at offset. The caller keeps offset + sizeof value within the
// vector.
template <typename T>
void Put(std::vector<uint8_t> &bytes, size_t offset, T value) {
  std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A minimal PE32+ image: headers, .text and a last section with a marker
// whose memory size is larger than its file size.
std::vector<uint8_t> TinyPe() {
  // A 0x3000-byte file: headers in the first 0x1000, .text at 0x1000, .slots at 0x2000.
  std::vector<uint8_t> pe(0x3000, 0);
  pe[0] = 'M';
  pe[1] = 'Z';
  // The e_lfanew field at 0x3C points to the "PE\0\0" signature at 0x40. The COFF header follows
  // at 0x44.
  Put<uint32_t>(pe, 0x3C, 0x40);
  std::memcpy(&pe[0x40], "PE\0\0", 4);
  size_t coff = 0x44;
  // Machine x64, with two section headers after an optional header of 0xF0 bytes.
  Put<uint16_t>(pe, coff, 0x8664);
  Put<uint16_t>(pe, coff + 2, 2);      // sections
  Put<uint16_t>(pe, coff + 16, 0xF0);  // optional header size
  size_t opt = coff + 20;
  // 0x20B marks PE32+. Offset 0x58 is the same field the "PE32 instead of PE32+" case overwrites.
  Put<uint16_t>(pe, opt, 0x20B);
  Put<uint32_t>(pe, opt + 16, 0x1000);  // entry
  Put<uint32_t>(pe, opt + 32, 0x1000);  // section alignment
  Put<uint32_t>(pe, opt + 36, 0x1000);  // file alignment
  // SizeOfImage is 0x4000, larger than the 0x3000-byte file, so the loaded image has a zero tail.
  Put<uint32_t>(pe, opt + 56, 0x4000);  // SizeOfImage
  Put<uint32_t>(pe, opt + 60, 0x1000);  // SizeOfHeaders
  Put<uint16_t>(pe, opt + 68, 11);      // EFI boot service driver
  // The section table starts right after the optional header, at 0x58 + 0xF0 = 0x148.
  size_t table = opt + 0xF0;
  struct S {
    const char *name;
    uint32_t vsize, va, rawSize, raw;
  } sections[] = {{".text", 0x1000, 0x1000, 0x1000, 0x1000}, {".slots", 0x1800, 0x2000, 0x1000, 0x2000}};
  for (int i = 0; i < 2; ++i) {
    // Each 40-byte header holds an 8-byte name, then VirtualSize, VirtualAddress, SizeOfRawData
    // and PointerToRawData at offsets 8, 12, 16 and 20.
    size_t at = table + i * 40;
    std::memcpy(&pe[at], sections[i].name, std::strlen(sections[i].name));
    Put(pe, at + 8, sections[i].vsize);
    Put(pe, at + 12, sections[i].va);
    Put(pe, at + 16, sections[i].rawSize);
    Put(pe, at + 20, sections[i].raw);
  }
  std::memcpy(&pe[0x2010], "$SLOT-MARKER", 12);
  // The last file byte is nonzero, so the full-length memcmp catches a copy that stops short.
  pe[0x2FFF] = 0x77;
  return pe;
}

struct EntryRecord {
  EFI_HANDLE handle = nullptr;
  EFI_SYSTEM_TABLE *table = nullptr;
  EFI_STATUS answer = EFI_SUCCESS;
  bool setUnload = true;
  int unloads = 0;
  EFI_STATUS unloadAnswer = EFI_SUCCESS;
  int marker = 0;
};
// The entry and unload functions are plain function pointers with no context argument, so they
// report through this global.
EntryRecord gEntry;

constexpr EFI_GUID kDriverProtocol = {0xABCDEF01, 0x1234, 0x5678, {9, 8, 7, 6, 5, 4, 3, 2}};

EFI_STATUS EFIAPI Unload(EFI_HANDLE) {
  ++gEntry.unloads;
  return gEntry.unloadAnswer;
}

EFI_STATUS EFIAPI Entry(EFI_HANDLE image, EFI_SYSTEM_TABLE *st) {
  gEntry.handle = image;
  gEntry.table = st;
  EFI_LOADED_IMAGE_PROTOCOL *loaded = nullptr;
  // Entry finds its own loaded-image protocol, so it can set Unload there; UnloadImage calls it
  // later.
  st->BootServices->HandleProtocol(image, &gEfiLoadedImageProtocolGuid, reinterpret_cast<VOID **>(&loaded));
  if (gEntry.setUnload) loaded->Unload = Unload;
  EFI_HANDLE handle = image;
  // The marker goes on the image handle itself. A failing entry then shows whether the loader
  // keeps what the entry installed.
  st->BootServices->InstallProtocolInterface(&handle, &kDriverProtocol, EFI_NATIVE_INTERFACE, &gEntry.marker);
  return gEntry.answer;
}

class LoaderTest : public SimTest {
 protected:
  LoaderTest() { gEntry = {}; }
};

TEST_F(LoaderTest, TheImageIsInMemoryAndTheEntryRuns) {
  std::vector<uint8_t> pe = TinyPe();
  EFI_HANDLE frontEnd = platform.CreateImageHandle({});
  sim::Volume &usb = platform.AddVolume(ScratchDir(), sim::DeviceKind::Usb);
  // The image gets the USB volume as its device, frontEnd as its parent, and "-v" as its load
  // options.
  sim::LoadResult result = platform.LoadImage(pe, Entry, {usb.Handle(), frontEnd, nullptr, u"-v"});
  ASSERT_EQ(result.status, EFI_SUCCESS);
  EXPECT_EQ(result.handle, gEntry.handle);
  EXPECT_EQ(gEntry.table, platform.SystemTable());

  EFI_LOADED_IMAGE_PROTOCOL *image = result.image;
  auto base = reinterpret_cast<uint64_t>(image->ImageBase);
  EXPECT_EQ(base % EFI_PAGE_SIZE, 0u);
  EXPECT_LE(base + image->ImageSize, sim::kPagesLimit);
  // 0x4000 comes from SizeOfImage, not from the 0x3000-byte file.
  EXPECT_EQ(image->ImageSize, 0x4000u);  // from SizeOfImage, not the file size
  EXPECT_EQ(std::memcmp(image->ImageBase, pe.data(), pe.size()), 0);
  EXPECT_EQ(static_cast<uint8_t *>(image->ImageBase)[0x3000], 0);  // beyond the file: zero
  EXPECT_EQ(image->DeviceHandle, usb.Handle());
  EXPECT_EQ(image->ParentHandle, frontEnd);
  EXPECT_EQ(image->SystemTable, platform.SystemTable());
  // sizeof(u"-v") counts three char16_t including the terminator, which is 6 bytes.
  EXPECT_EQ(image->LoadOptionsSize, sizeof(u"-v"));
  EXPECT_EQ(std::u16string(static_cast<CHAR16 *>(image->LoadOptions)), u"-v");
  EXPECT_EQ(platform.Memory().PagesInUse(), 0u);  // the image is not the driver's allocation
}

TEST_F(LoaderTest, AFailedEntryLeavesTheHandleAsTheEntryLeftIt) {
  gEntry.answer = EFI_UNSUPPORTED;
  gEntry.setUnload = false;
  sim::LoadResult result = platform.LoadImage(TinyPe(), Entry);
  EXPECT_EQ(result.status, EFI_UNSUPPORTED);
  ASSERT_NE(result.handle, nullptr);
  // The loader leaves the loaded-image protocol and the entry's marker in place after a failed
  // entry.
  EXPECT_NE(platform.Protocols().Find(result.handle, gEfiLoadedImageProtocolGuid), nullptr);
  EXPECT_EQ(platform.Protocols().Find(result.handle, kDriverProtocol), &gEntry.marker);
  EXPECT_EQ(bs()->UnloadImage(result.handle), EFI_UNSUPPORTED);  // no Unload set
}

TEST_F(LoaderTest, UnloadCallsTheImagesUnload) {
  sim::LoadResult result = platform.LoadImage(TinyPe(), Entry);
  ASSERT_EQ(result.status, EFI_SUCCESS);
  gEntry.unloadAnswer = EFI_ACCESS_DENIED;
  // A failing Unload leaves the image loaded.
  EXPECT_EQ(bs()->UnloadImage(result.handle), EFI_ACCESS_DENIED);
  EXPECT_NE(platform.Protocols().Find(result.handle, gEfiLoadedImageProtocolGuid), nullptr);  // still loaded
  gEntry.unloadAnswer = EFI_SUCCESS;
  EXPECT_EQ(platform.UnloadImage(result.handle), EFI_SUCCESS);
  // Both unload attempts called the image's Unload. Only the successful one removed the image, and
  // a removed handle is rejected afterwards.
  EXPECT_EQ(gEntry.unloads, 2);
  EXPECT_EQ(platform.Protocols().Find(result.handle, gEfiLoadedImageProtocolGuid), nullptr);
  EXPECT_EQ(platform.UnloadImage(result.handle), EFI_INVALID_PARAMETER);
}

TEST_F(LoaderTest, BytesThatAreNotAnImageAreRefused) {
  struct Case {
    const char *what;
    void (*spoil)(std::vector<uint8_t> &);
  } cases[] = {
      {"no MZ", [](std::vector<uint8_t> &pe) { pe[0] = 'X'; }},
      {"PE offset past the end", [](std::vector<uint8_t> &pe) { Put<uint32_t>(pe, 0x3C, 0x10000); }},
      {"PE32 instead of PE32+", [](std::vector<uint8_t> &pe) { Put<uint16_t>(pe, 0x58, 0x10B); }},
      {"SizeOfImage smaller than a section", [](std::vector<uint8_t> &pe) { Put<uint32_t>(pe, 0x58 + 56, 0x2000); }},
      {"raw data past the file", [](std::vector<uint8_t> &pe) { pe.resize(0x2800); }},
      {"headers cut", [](std::vector<uint8_t> &pe) { pe.resize(0x100); }},
  };
  // Each case spoils one field of a fresh image. For example, cutting the file to 0x2800 leaves
  // .slots, whose raw data runs to 0x3000, short of its bytes.
  for (const Case &c : cases) {
    std::vector<uint8_t> pe = TinyPe();
    c.spoil(pe);
    sim::LoadResult result = platform.LoadImage(pe, Entry);
    EXPECT_EQ(result.status, EFI_LOAD_ERROR) << c.what;
    EXPECT_EQ(result.handle, nullptr) << c.what;
    EXPECT_FALSE(result.refusal.empty()) << c.what;
  }
  EXPECT_EQ(gEntry.handle, nullptr);  // never called
  // The unspoiled image parses, so each refusal above comes from its own spoil.
  EXPECT_TRUE(sim::ParsePe(TinyPe()).has_value());
}

using CapsuleProgressTest = SimTest;

TEST_F(CapsuleProgressTest, CapsuleProgressIsInstalledOnRequestAndRecordsCalls) {
  VOID *found = nullptr;
  // The protocol is absent until InstallCapsuleProgress is called. After that, Calls lists each
  // reported value in order.
  EXPECT_EQ(bs()->LocateProtocol(&sim::kCapsuleProgressProtocolGuid, nullptr, &found), EFI_NOT_FOUND);
  sim::CapsuleProgress &progress = platform.InstallCapsuleProgress();
  ASSERT_EQ(bs()->LocateProtocol(&sim::kCapsuleProgressProtocolGuid, nullptr, &found), EFI_SUCCESS);
  auto *protocol = static_cast<sim::CapsuleProgressProtocol *>(found);
  protocol->Report(0);
  protocol->Report(42);
  protocol->Report(100);
  EXPECT_EQ(progress.Calls(), (std::vector<uint8_t>{0, 42, 100}));
}

}  // namespace
