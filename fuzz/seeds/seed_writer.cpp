// Writes the starting corpus of every fuzz target: fuzz_seed_writer DIR makes
// DIR/<target>/<n> files from the tests' image builders and settings texts,
// so that no binary seed is kept in the tree.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "image_builders/front_end_packs.h"
#include "image_builders/multi_sku_capsule.h"
#include "image_builders/nrx_file.h"
#include "image_builders/pfat_image.h"
#include "image_builders/rom_image.h"
#include "image_builders/secure_capsule.h"
#include "image_slots/pe_image.h"
#include "image_slots/slot_area.h"

namespace {

using namespace image_builders;
using Seeds = std::map<std::string, std::vector<Bytes>>;

// The model name and version the default simulated board reports.
constexpr const char *kBoardModel = "TRV Simulated 14";

// The input split into words at NUL bytes, as the command-line targets read it.
Bytes Words(const std::vector<std::string> &words) {
  // Puts one NUL between words with none at the end, matching how SplitWords reads them. {"a",
  // "b"} gives 'a', 0, 'b'. An empty list gives no bytes, which SplitWords reads as one empty
  // word.
  Bytes out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i != 0) out.push_back(0);
    out.insert(out.end(), words[i].begin(), words[i].end());
  }
  return out;
}

// Follows each char with a zero byte and adds no terminator. "-h" gives '-', 0, 'h', 0. Only ASCII
// text comes out as its UTF-16LE form.
Bytes Utf16(std::string_view text) {
  Bytes out;
  for (char c : text) {
    out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
  }
  return out;
}

// Prepends one byte that the target reads apart from the text that follows it.
Bytes WithLead(std::uint8_t lead, const Bytes &rest) {
  Bytes out{lead};
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// A file that cannot be opened yields no bytes rather than an error.
Bytes ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void AddSettingsSeeds(Seeds &seeds) {
  const Bytes everyKey = ReadFile(std::filesystem::path(SETTINGS_TEST_DATA) / "every_key.ini");
  // The full-key text is seeded under both lead bytes. The third seed is a short text covering a
  // comment, an escaped string and a MULTI_FD list.
  seeds["platform_ini"] = {
      WithLead(1, everyKey),
      WithLead(2, everyKey),
      WithLead(1, toBytes("[Others]\r\nGetBiosVersion=1\r\n; comment\r\n[UI]\r\nHookPointErrorMessage01=\"x\\r\\n\"\r\n"
                          "[MessageStringTable]\r\nAcWarning=\"Plug in\"\r\n[MULTI_FD]\r\nFlag=1\r\nFD#00=A.BIN\r\n")),
  };
}

void AddCommandSeeds(Seeds &seeds) {
  seeds["command_line"] = {
      Words({"BIOS.bin", "-all"}),
      Words({"BIOS.bin", "-bios", "-nopause", "-p=secret", "-e:FF000000,1000"}),
      Words({"BIOS.bin", "/ft:1C", "-smiretry:3", "-verifyretry:2", "-pwd:abc", "-ec", "-ecver:EC.bin"}),
      Words({"BIOS.bin", "-log", "-debug:4", "-mc", "-pbi:0,100", "-extec:EC.bin", "-nativeme:ME.bin"}),
      Words({"-h"}),
  };
  // These seeds are byte-widened UTF-16 strings, unlike the NUL-separated words of the
  // command_line seeds.
  seeds["override_command"] = {
      Utf16("-forceit -all -ft:1C -nopause"),
      Utf16("-mc -alp -unvs  -ft:05"),
  };
}

void AddImageSeeds(Seeds &seeds) {
  const Bytes rom = romImageWithEveryTable(kBoardModel);
  // The first image carries the model the default board reports, and the other two carry other
  // model names.
  seeds["bvdt"] = {rom, romImageWithEveryTable("TRV-14", 0x2000), romImageForModel("TRV-15", "2.00")};

  image_slots::SlotArea filled;
  filled.setData(image_slots::SlotId::Bios, rom).setData(image_slots::SlotId::Ini, toBytes("[Others]\r\nA=1\r\n"));
  image_slots::SlotArea cut;
  // Omits the EC slot and sets ME's DataSize field to 0x10000, so the scan meets a slot whose data
  // runs past the end.
  cut.omit(image_slots::SlotId::Ec).setDataSizeField(image_slots::SlotId::Me, 0x10000);
  seeds["image_slots"] = {image_slots::buildMinimalPe(image_slots::SlotArea().build()),
                          image_slots::buildMinimalPe(filled.build()), image_slots::buildMinimalPe(cut.build())};

  SecureCapsuleBuilder whole;
  whole.withDriver(Bytes(64, 0x90)).bios(rom).ini("[Others]\r\nA=1\r\n").ec(Bytes(256, 0xEC)).me(Bytes(128, 0x3E));
  whole.deviceFw(Bytes(96, 0xDF)).pfat(Bytes(32, 0xA1), Bytes(48, 0xC7));
  SecureCapsuleBuilder ecOnly;
  ecOnly.ec(Bytes(512, 0xEC));
  SecureCapsuleBuilder broken;
  // Sets an EC size field of 1 MiB (0x100000) beside only 64 bytes of EC data, and cuts 8 bytes
  // off the end.
  broken.bios(rom).ec(Bytes(64, 0xEC)).dataSizeField(SlotId::Ec, 0x100000).cutEnd(8);
  seeds["secure_capsule"] = {whole.build(), ecOnly.build(), broken.build()};

  MultiSkuCapsuleBuilder sku;
  sku.leadingBytes(32).image(romImageForModel("TRV-13", "1.00")).image(romImageWithEveryTable(kBoardModel));
  MultiSkuCapsuleBuilder bad;
  // Gives a count field of 40 for one image. The first entry's values 0xFFFFFFF0 and 0x20 sum to
  // 0x100000010, which does not fit in 32 bits.
  bad.image(romImageForModel("TRV-13", "1.00")).countField(40).entryField(0, 0xFFFFFFF0, 0x20);
  seeds["multi_sku_capsule"] = {sku.build(), bad.build()};
}

// A device-firmware blob: {type, u32 size, data} per device.
Bytes DeviceBlob(const std::vector<std::pair<std::uint8_t, std::size_t>> &devices) {
  // Fills each device's data with 0x40 plus its type, so devices can be told apart. {{1, 0x100}}
  // gives 0x01, the size 0x100 as four bytes, then 256 bytes of 0x41.
  Bytes out;
  for (const auto &[type, size] : devices) {
    out.push_back(type);
    appendU32(out, static_cast<std::uint32_t>(size));
    out.resize(out.size() + size, static_cast<std::uint8_t>(0x40 + type));
  }
  return out;
}

void AddFirmwareSeeds(Seeds &seeds) {
  // Blocks the simulated firmware takes (their data at the flash's base),
  // one it refuses (a certificate made with another key), an unsigned one.
  const std::uint32_t flashBase = 0xFFF00000;  // the PFAT target's 1 MiB flash
  // Each rom size is a whole multiple of its block size: 0x3000 = 3 × 0x1000, 0x400 = 4 × 0x100
  // and 0x200 = 2 × 0x100.
  seeds["pfat_image"] = {
      PfatImage{.rom = Bytes(0x3000, 0x5A), .romBlockSize = 0x1000, .flashBase = flashBase}.build(),
      PfatImage{.rom = Bytes(0x400, 0x6B), .romBlockSize = 0x100, .flashBase = flashBase,
                .headerBlockSize = 0x20, .certificateBlockSize = 0x30, .signingKey = 1}.build(),
      PfatImage{.rom = Bytes(0x200, 0x7C), .romBlockSize = 0x100, .withCertificates = false}.build()};
  // The third NRX file has a bis length of 0x80, twice the size of its 0x40-byte fd.
  seeds["nrx_image"] = {NrxFile{.fd = Bytes(0x400, 0x33)}.build(),
                        NrxFile{.fd = Bytes(0x800, 0x33), .headerLength = 0x54, .bisLength = 0x40}.build(),
                        NrxFile{.fd = Bytes(0x40, 0x44), .bisLength = 0x80}.build()};
  seeds["device_firmware"] = {DeviceBlob({{1, 0x800}}), DeviceBlob({{1, 0x100}, {2, 0x600}}), DeviceBlob({{3, 16}})};
  // One selector byte per decoded function, then nothing laid over the
  // firmware's own answer, or a few flipped bytes.
  std::vector<Bytes> answers;
  for (std::uint8_t function = 0; function < 10; ++function) {
    answers.push_back(Bytes{function});
    // Each flipped seed is 89 bytes. After the selector, byte 25 (the first past the next 24) is
    // set to 0x01 and byte 40 to 0x80. Ten functions give 20 seeds.
    Bytes flipped(1 + 24 + 64, 0);
    flipped[0] = function;
    flipped[25] = 0x01;
    flipped[40] = 0x80;
    answers.push_back(flipped);
  }
  seeds["firmware_answers"] = answers;
  seeds["dravin64_options"] = {Words({"/f8", "/o0", "/ad"}), Words({"/h5", "/k", "/y"}), Words({"/ah"}),
                               Words({"/c9", "/bi"})};

  const Bytes rom = romImageWithEveryTable(kBoardModel);
  // The second package carries two images, a MULTI_FD text that selects B.BIN, and one extra
  // resource file.
  seeds["front_end_packages"] = {
      FrontEndPackage{.images = {{"MAIN.BIN", rom}}, .defaultArguments = "-all", .allowedOptions = "-bios /all"}
          .build(),
      FrontEndPackage{.images = {{"A.BIN", rom}, {"B.BIN", romImageWithEveryTable("TRV-15")}},
                      .ini = "[MULTI_FD]\r\nFlag=1\r\nFD#00=B.BIN\r\n",
                      .resources = {{"EC.BIN", Bytes(64, 0xEC)}}}
          .build(),
  };
}

}  // namespace

int main(int argc, char **argv) {
  // Exactly one argument, the output directory, is accepted. Anything else prints usage and
  // returns 2.
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seed_writer DIR\n");
    return 2;
  }
  Seeds seeds;
  AddSettingsSeeds(seeds);
  AddCommandSeeds(seeds);
  AddImageSeeds(seeds);
  AddFirmwareSeeds(seeds);
  // The map writes targets in name order. Files are named seed-0, seed-1 and so on, and overwrite
  // any earlier files of the same name.
  for (const auto &[target, files] : seeds) {
    const std::filesystem::path dir = std::filesystem::path(argv[1]) / target;
    // The throwing overload is used, so a directory that cannot be made ends the program with a
    // filesystem_error.
    std::filesystem::create_directories(dir);
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::ofstream out(dir / ("seed-" + std::to_string(i)), std::ios::binary);
      out.write(reinterpret_cast<const char *>(files[i].data()), static_cast<std::streamsize>(files[i].size()));
    }
  }
  return 0;
}
