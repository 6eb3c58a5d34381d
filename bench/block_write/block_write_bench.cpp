// One update pass (UpdateProcEntire) over a 32 MiB flash of 4 KiB blocks on
// the simulated laptop, in three cases: the same image, 10 % of the blocks
// changed, every block changed. For each it prints the SMIs by function, the
// bytes read and written, the host CPU time of the pass, the hardware time
// the flash's cost model estimates, and the physical minimum for that change
// (read the ROM once, erase and program the changed blocks, verify them
// once), and checks the targets:
//   - the same image makes no 15h call;
//   - a changed block costs one 14h before, one 15h and one 14h after;
//   - the estimate lies within 5 % of the physical minimum plus the SMI cost
//     of those calls;
//   - the host CPU time stays within a bound times the CPU time of a plain
//     copy and compare of the same bytes in the same pieces, measured in the
//     same process just after (a ratio, so a loaded machine slows both);
//   - the driver's peak allocated memory (pages and pool) during the pass
//     stays at most 2 x ROM size + 1 MiB above what it held before (the
//     image buffer is the caller's here, so this is above the image buffer).
// Before them, the 10 % change as a whole shell run and as a whole capsule
// run: the capsule run makes the same 14h and 15h calls.
// Then an EC update through the firmware: a 256 KiB EC image by blocks of
// 64 KiB, checked twice against the EC part: exactly one 20h per written
// block and one 21h per driver load.
// Then a secure-capsule hand-over (48h) of a 32 MiB capsule through the
// reserved memory: one 48h call per chunk of the capsule buffer, each byte
// of the capsule copied into it once, the firmware holding the capsule whole.
// Every target is a count or a ratio measured in the same run, so the
// verdict does not depend on the machine's load; the absolute times are
// printed for the record. Exit status 1 when a target is missed.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "control/config/settings_walker.h"
#include "base/log.h"
#include "firmware/components/ec_data_buffer.h"
#include "firmware/components/ec_part_size.h"
#include "firmware/components/ec_update.h"
#include "firmware/layout/flash_part.h"
#include "firmware/platform/platform_info.h"
#include "firmware/layout/rom_map.h"
#include "firmware/transport/smi_buffers.h"
#include "firmware/transport/smi_discovery.h"
#include "firmware/update/secure_flash.h"
#include "firmware/update/update_pass.h"
#include "firmware/platform/whole_rom_map.h"
#include "capsule_compare.h"
#include "front_end/front_end.h"
#include "sim/firmware/flash_store.h"
#include "sim/firmware/simulated_firmware.h"

namespace {

constexpr uint32_t kRomSize = 32u << 20;
constexpr uint32_t kBlockSize = 0x1000;
constexpr uint32_t kBlocks = kRomSize / kBlockSize;
constexpr uint32_t kBase = static_cast<uint32_t>(0x100000000ull - kRomSize);
constexpr uint32_t kBvdtRegion = 0x10000;  // OEM data holding "$BVDT", near the top
constexpr uint32_t kBvdtStart = kBase + kRomSize - 0x200000;
// The host CPU time of each measured step, at most this many times that of a
// plain copy and compare of the bytes it moved. A release build measured
// a third of these or less on a machine loaded far beyond its cores (which
// slows the step and the copy alike); a debug build is not held to them.
constexpr double kPassCpuRatio = 1500.0;
constexpr double kSecureCpuRatio = 1500.0;
// The EC image is small: its copy is made 100 times over, so that the
// baseline is long enough to measure.
constexpr uint32_t kEcBaselineRepeats = 100;
constexpr double kEcCpuRatio = 40.0;
constexpr uint32_t kEcImageSize = 0x40000;
constexpr uint32_t kEcBlockSize = 0x10000;
constexpr uint64_t kPeakMemoryLimit = 2ull * kRomSize + (1u << 20);

using Bytes = std::vector<uint8_t>;

Bytes Image(uint8_t seed) {
  Bytes image(kRomSize);
  for (uint32_t i = 0; i < kRomSize; ++i) image[i] = static_cast<uint8_t>(seed + i / kBlockSize * 13 + i % 239);
  const char tag[] = "$BVDT";
  for (uint32_t i = 0; i < 5; ++i) image[kBvdtStart - kBase + 0x40 + i] = static_cast<uint8_t>(tag[i]);
  return image;
}

// The old image with the blocks of the predicate changed.
template <typename Changed>
Bytes ChangeBlocks(const Bytes &old, Changed changed, uint32_t *count) {
  Bytes image = old;
  *count = 0;
  for (uint32_t block = 0; block < kBlocks; ++block) {
    if (!changed(block)) continue;
    ++*count;
    // One byte suffices to make the block differ; spread it over the block.
    image[block * kBlockSize + (block * 97) % kBlockSize] ^= 0x5A;
  }
  return image;
}

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The host CPU time of a plain copy and compare of `bytes` in pieces of
// `piece` bytes between two buffers of the ROM's size: what any code that
// moves those bytes spends at least. The median of five runs.
double CopyBaselineSeconds(uint64_t bytes, uint32_t piece) {
  static Bytes from(kRomSize, 0x5A), to(kRomSize);
  double runs[5];
  volatile int differ = 0;
  for (double &run : runs) {
    from[static_cast<size_t>(&run - runs)] ^= 1;  // nothing to carry over from the last run
    const double start = CpuSeconds();
    uint64_t offset = 0;
    for (uint64_t done = 0; done < bytes; done += piece) {
      const uint64_t size = std::min<uint64_t>(piece, bytes - done);
      if (offset + size > kRomSize) offset = 0;
      std::memcpy(to.data() + offset, from.data() + offset, size);
      differ = differ + std::memcmp(to.data() + offset, from.data() + offset, size);
      offset += size;
    }
    run = CpuSeconds() - start;
  }
  std::sort(std::begin(runs), std::end(runs));
  return runs[2];
}

// Prints one target and keeps whether all were met.
void Target(bool *ok, bool met, const char *what) {
  std::printf("  [%s] %s\n", met ? "met" : "MISSED", what);
  *ok = *ok && met;
}

double Ms(uint64_t ns) { return static_cast<double>(ns) / 1e6; }

// Prints the CPU time against the baseline and checks the ratio.
void CpuTarget(bool *ok, double cpu, double baseline, double limit) {
  const double ratio = cpu / std::max(baseline, 1e-9);
  std::printf("  copy baseline CPU time  %.2f ms (plain copy and compare of the same bytes); ratio %.1f\n",
              baseline * 1e3, ratio);
#ifdef NDEBUG
  char what[96];
  std::snprintf(what, sizeof what, "host CPU time at most %.0f x the copy baseline", limit);
  Target(ok, ratio <= limit, what);
#else
  (void)ok;
  (void)limit;
  std::printf("  (not a release build: the CPU ratio is shown, not checked)\n");
#endif
}

struct Case {
  const char *name;
  Bytes image;
  uint32_t changed;
};

// The 32 MiB laptop: code, the OEM data with the BVDT, and the rest.
sim::Board BenchBoard() {
  sim::Board board;
  board.flash.size = kRomSize;
  board.flash.wholeRomMap = {{0x03, kBase, kRomSize - 0x200000},
                             {0x0A, kBvdtStart, kBvdtRegion},
                             {0x00, kBvdtStart + kBvdtRegion, 0x200000 - kBvdtRegion}};
  return board;
}

class Bench {
 public:
  Bench()
      : front_([](const std::string &message) { std::fprintf(stderr, "front end: %s\n", message.c_str()); }),
        board_(BenchBoard()) {
    board_.ec.parts = {kEcImageSize};
    board_.secureFlash.supported = true;
  }

  bool Open() {
    if (front_.LoadDriver().status != EFI_SUCCESS) return false;
    firmware_.emplace(front_.Platform(), board_);
    InitialIniConfig();
    SetLogSetting(0, 0, 0);
    // What Initialize and CallingNecessarySmi read before an update.
    PlatformInfo info = {};
    return AllocateSmiBuffers() && InitialSmi() && SMI_GetPlatformInfo(&info) && SMI_GetWholeRomMap(NULL, NULL) &&
           SMI_GetFlashPartInfo() && SMI_GetPlatformRomMap() && GetRomBlockCount() == kBlocks;
  }

  // Runs one pass from a flash holding `old`; false when a target is missed.
  // The EC image through 20h block by block; false when a target is missed.
  bool RunEc() {
    firmware_->handler().ClearCalls();
    Bytes image(kEcImageSize);
    for (uint32_t i = 0; i < kEcImageSize; ++i) image[i] = static_cast<uint8_t>(i * 31 + i / kEcBlockSize);
    const double start = CpuSeconds();
    // The part is asked with the first image of the load, then reused.
    const bool passed = SMI_CheckEcPartSize(kEcImageSize) && SMI_CheckEcPartSize(kEcImageSize) &&
                        SetEcDataBuffer(image.data(), kEcImageSize) && UpdateEc(0);
    const double cpu = CpuSeconds() - start;
    const sim::ZentiHandler &handler = firmware_->handler();

    std::printf("\n== EC update: %u KiB image by %u KiB blocks\n", kEcImageSize >> 10, kEcBlockSize >> 10);
    std::printf("  update result           %s\n", passed ? "TRUE" : "FALSE");
    std::printf("  20h / 21h calls         %zu / %zu\n", handler.CountCalls(0x20), handler.CountCalls(0x21));
    std::printf("  host CPU time           %.1f ms\n", cpu * 1e3);
    bool ok = passed;
    auto target = [&ok](bool met, const char *what) { Target(&ok, met, what); };
    target(handler.CountCalls(0x20) == kEcImageSize / kEcBlockSize, "exactly one 20h per written block");
    target(handler.CountCalls(0x21) == 1, "one 21h per driver load");
    target(firmware_->board().ec.Read(kEcImageSize) == image, "the EC flash holds the image");
    CpuTarget(&ok, cpu, CopyBaselineSeconds(uint64_t{kEcImageSize} * kEcBaselineRepeats, kEcBlockSize), kEcCpuRatio);
    return ok;
  }

  // Hands a capsule of the ROM's size to the firmware; false when a target is
  // missed.
  bool RunSecureHandOver() {
    Bytes capsule = Image(0x33);
    const char signature[] = "$QTW";
    std::copy(signature, signature + 4, capsule.begin());
    firmware_->handler().ClearCalls();
    const uint32_t reserved = board_.reservedMemory.commandSize;
    // The room after the piece table (8200 bytes) and the flag block (9),
    // each raised to 32, lowered to 32.
    const uint32_t chunk = (reserved - 8224 - 32) / 32 * 32;
    const uint64_t chunks = (capsule.size() + chunk - 1) / chunk;

    const double start = CpuSeconds();
    const BOOLEAN passed = SMI_SecureCapsuleFlash(capsule.data(), static_cast<UINT32>(capsule.size()));
    const double cpu = CpuSeconds() - start;

    const sim::SecureFlash &secure = firmware_->board().secureFlash;
    uint64_t copied = 0;
    for (const sim::SecureCapsuleCall &call : secure.calls)
      for (const sim::CapsulePieceRecord &piece : call.pieces) copied += piece.size;
    const uint64_t calls = firmware_->handler().CountCalls(0x48);
    std::printf("\n== secure capsule hand-over: %zu bytes through a capsule buffer of %u bytes\n", capsule.size(),
                chunk);
    std::printf("  hand-over result        %s\n", passed ? "TRUE" : "FALSE");
    std::printf("  48h calls               %llu (chunks %llu)\n", static_cast<unsigned long long>(calls),
                static_cast<unsigned long long>(chunks));
    std::printf("  bytes in the pieces     %llu\n", static_cast<unsigned long long>(copied));
    std::printf("  host CPU time           %.1f ms\n", cpu * 1e3);

    bool ok = passed;
    auto target = [&ok](bool met, const char *what) { Target(&ok, met, what); };
    target(calls == chunks, "one 48h call per chunk of the capsule buffer");
    target(copied == capsule.size(), "each byte of the capsule copied into the capsule buffer once");
    target(secure.capsules.size() == 1 && secure.capsules[0].accepted && secure.capsules[0].bytes == capsule,
           "the firmware holds the capsule whole");
    CpuTarget(&ok, cpu, CopyBaselineSeconds(capsule.size(), chunk), kSecureCpuRatio);
    return ok;
  }

  bool Run(const Case &c, const Bytes &old) {
    sim::FlashRom &flash = firmware_->board().flash;
    flash.contents = old;
    flash.counters = {};
    firmware_->handler().ClearCalls();
    front_.Console().ClearTranscript();

    sim::Arena &memory = front_.Platform().Memory();
    memory.ResetPeak();
    const uint64_t heldBefore = memory.BytesInUse();
    const double start = CpuSeconds();
    const BOOLEAN passed = UpdateProcEntire(c.image.data());
    const double cpu = CpuSeconds() - start;
    const uint64_t peakAbove = memory.PeakBytesInUse() - heldBefore;

    const sim::FlashCounters &counters = flash.counters;
    const sim::FlashCostModel &cost = flash.cost;
    std::map<uint8_t, uint64_t> smis;
    for (uint8_t function : firmware_->handler().TakenFunctions()) ++smis[function];
    uint64_t otherSmis = 0;
    for (const auto &[function, count] : smis)
      if (function != 0x14 && function != 0x15) otherSmis += count;
    const uint64_t estimatedNs = counters.hardwareNs + otherSmis * cost.perSmiNs;

    const uint64_t changedBytes = uint64_t{c.changed} * kBlockSize;
    const uint64_t physicalNs = uint64_t{kRomSize} * cost.perByteReadNs + c.changed * cost.perEraseBlockNs +
                                changedBytes * cost.perByteProgrammedNs + changedBytes * cost.perByteReadNs;
    // One 14h per block, one 15h and one 14h per changed block, two hook points.
    const uint64_t neededSmis = kBlocks + 2ull * c.changed + 2;
    const uint64_t boundNs = physicalNs + neededSmis * cost.perSmiNs;
    const double overPercent = 100.0 * (static_cast<double>(estimatedNs) / static_cast<double>(boundNs) - 1.0);

    std::printf("\n== %s: %u of %u blocks changed\n", c.name, c.changed, kBlocks);
    std::printf("  pass result             %s\n", passed ? "TRUE" : "FALSE");
    std::printf("  SMIs by function       ");
    for (const auto &[function, count] : smis) std::printf(" %02Xh: %llu", function, static_cast<unsigned long long>(count));
    std::printf("\n");
    std::printf("  bytes read / written    %llu / %llu (blocks erased %llu)\n",
                static_cast<unsigned long long>(counters.bytesRead),
                static_cast<unsigned long long>(counters.bytesWritten),
                static_cast<unsigned long long>(counters.blocksErased));
    std::printf("  host CPU time           %.1f ms\n", cpu * 1e3);
    std::printf("  estimated hardware time %.1f ms\n", Ms(estimatedNs));
    std::printf("  physical minimum        %.1f ms, + SMIs of the needed calls (%llu): %.1f ms\n", Ms(physicalNs),
                static_cast<unsigned long long>(neededSmis), Ms(boundNs));
    std::printf("  estimate over that      %+.2f %%\n", overPercent);
    std::printf("  driver peak memory      %.2f MiB above the image buffer (%llu bytes; limit %.0f MiB)\n",
                static_cast<double>(peakAbove) / (1 << 20), static_cast<unsigned long long>(peakAbove),
                static_cast<double>(kPeakMemoryLimit) / (1 << 20));

    bool ok = passed;
    auto target = [&ok](bool met, const char *what) { Target(&ok, met, what); };
    const uint64_t reads = counters.Smis(0x14);
    const uint64_t writes = counters.Smis(0x15);
    if (c.changed == 0) target(writes == 0, "no 15h for the same image");
    // The BVDT search reads its region once more, in block-size pieces.
    const uint64_t searchReads = kBvdtRegion / kBlockSize;
    target(writes == c.changed && reads == kBlocks + c.changed + searchReads,
           "one 14h before, one 15h and one 14h after each changed block");
    target(overPercent <= 5.0, "estimate within 5 % of the physical minimum plus the needed SMIs");
    target(sim::FlashImage(flash) == c.image, "the flash holds the image");
    target(peakAbove <= kPeakMemoryLimit, "driver peak memory at most 2 x ROM size + 1 MiB above the image buffer");
    CpuTarget(&ok, cpu, CopyBaselineSeconds(counters.bytesRead + counters.bytesWritten, kBlockSize), kPassCpuRatio);
    return ok;
  }

 private:
  front_end::FrontEnd front_;
  sim::Board board_;
  std::optional<sim::SimulatedFirmware> firmware_;
};

}  // namespace

int main() {
  const Bytes old = Image(0x11);
  Case cases[3] = {{"same image", old, 0}, {"10 % changed", {}, 0}, {"all changed", {}, 0}};
  cases[1].image = ChangeBlocks(old, [](uint32_t block) { return block % 10 == 0; }, &cases[1].changed);
  cases[2].image = ChangeBlocks(old, [](uint32_t) { return true; }, &cases[2].changed);

  // Whole runs first, each in a process of its own, before this process
  // holds a simulated platform.
  bool ok = bench::CompareCapsuleWithShellRun(BenchBoard(), old, cases[1].image, kBlocks);

  Bench bench;
  if (!bench.Open()) {
    std::fprintf(stderr, "the simulated laptop did not open\n");
    return 1;
  }
  const sim::FlashCostModel cost;
  std::printf("Block-write pass: %u MiB ROM, %u KiB blocks (%u blocks)\n", kRomSize >> 20, kBlockSize >> 10, kBlocks);
  std::printf("Cost model: SMI %.0f us, read %llu ns/byte, erase %.0f ms/block, program %.2f us/byte\n",
              static_cast<double>(cost.perSmiNs) / 1e3, static_cast<unsigned long long>(cost.perByteReadNs),
              Ms(cost.perEraseBlockNs), static_cast<double>(cost.perByteProgrammedNs) / 1e3);
#ifndef NDEBUG
  std::printf("(not a release build: the host CPU time is not the measure)\n");
#endif

  for (const Case &c : cases) ok = bench.Run(c, old) && ok;
  ok = bench.RunEc() && ok;
  ok = bench.RunSecureHandOver() && ok;
  std::printf("\n%s\n", ok ? "All targets met." : "Some targets were missed.");
  return ok ? 0 : 1;
}
