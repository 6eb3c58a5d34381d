/*
 * Turns the record of one simulated run into a plain-text summary. FormatSummary walks the board,
 * the list of firmware calls and the flash images taken before and after the run, and appends
 * labelled lines through Line. Helpers derive the figures: FlashActivityOf counts block reads,
 * writes and verifies from the calls, DifferenceOf compares two flash images block by block over
 * the board's block groups, and CallSequence condenses the calls into tokens. SecureFlashLines,
 * EcFlashText and ComponentLines describe what particular firmware services received. Lines about
 * the board appear only when the record holds one.
 */
#include "run_summary.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "sim/firmware/flash_geometry.h"
#include "sim/firmware/flash_store.h"
#include "sim/firmware/zenti_functions.h"
#include "sim/uefi/utf.h"
#include "zenti_numbers.h"

namespace simtool {

namespace {

// These are the numbers singled out here. The hook call is shown with its ECX byte, and the two
// statuses change how FlashActivityOf counts a block read or write.
constexpr uint8_t kHookPoint = 0x1F;
constexpr uint8_t kStatusDeclined = 0x29;
constexpr uint8_t kStatusMeLocked = 0x2A;

// The mask keeps only the low byte, so 0x129 prints "29h".
std::string Hex2(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", value & 0xFF);
  return text;
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04Xh", value & 0xFFFF);
  return text;
}

// Prints at least eight digits: 0xFF000000 prints "FF000000h".
std::string Hex8(uint64_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08llXh", static_cast<unsigned long long>(value));
  return text;
}

// 1536 -> "1536 bytes", 16777216 -> "16 MiB (16777216 bytes)".
std::string SizeText(uint64_t bytes) {
  // Below 1 MiB the exact count is given; from 1 MiB up, MiB with one decimal, so 1572864 gives
  // "1.5 MiB (1572864 bytes)".
  if (bytes < 1024 * 1024) return std::to_string(bytes) + " bytes";
  char text[64];
  std::snprintf(text, sizeof text, "%.1f MiB (%llu bytes)", static_cast<double>(bytes) / (1024.0 * 1024.0),
                static_cast<unsigned long long>(bytes));
  return text;
}

std::string Seconds(uint64_t ns) {
  char text[32];
  // Nanoseconds shown as seconds to the millisecond: 1234567890 gives "1.235 s".
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(ns) / 1e9);
  return text;
}

// Searches the simulated firmware's own function table, so a function missing from that table is
// reported as not served.
std::string FunctionName(uint8_t function) {
  for (const sim::ZentiFunctionRow &row : sim::ZentiFunctionTable())
    if (row.function == function) return row.name;
  return "not served by the simulated firmware";
}

// Only three refusal reasons have names of their own; every other outcome of a refused call is
// grouped under "other".
const char *OutcomeName(sim::CallOutcome outcome) {
  switch (outcome) {
    case sim::CallOutcome::WrongPort: return "wrong SMI command port";
    case sim::CallOutcome::WrongCommandValue: return "wrong SMI command value";
    case sim::CallOutcome::WrongSignature: return "wrong caller signature";
    default: return "other";
  }
}

// A summary line: the label in a column of its own, the text after it broken
// at blanks into lines of at most 80 columns, each further line indented
// under the first. A word longer than a line (a path) stands whole on its
// own, so that it can still be copied.
void Line(std::string &out, const std::string &label, const std::string &text) {
  // The 12 label columns leave 68 for text. Each pass cuts at the last blank within the first 68
  // characters. If there is none, or only one at the very start, it cuts at the first blank after
  // that. If there is no blank at all, the rest is written whole, however long.
  constexpr size_t kLabelColumns = 12;
  constexpr size_t kTextColumns = 80 - kLabelColumns;
  std::string padded = label;
  padded.resize(kLabelColumns, ' ');
  std::string_view rest = text;
  // A do loop, so that an empty text still gives one line holding the label.
  do {
    size_t cut = rest.size();
    size_t next = cut;
    if (rest.size() > kTextColumns) {
      size_t blank = rest.rfind(' ', kTextColumns);
      if (blank == std::string_view::npos || blank == 0) blank = rest.find(' ', kTextColumns);
      if (blank != std::string_view::npos) {
        cut = blank;
        next = blank + 1;
      }
    }
    out += padded;
    out += rest.substr(0, cut);
    out += '\n';
    rest.remove_prefix(next);
    // Only the first line carries the label; every later line is padded to the same width.
    padded.assign(kLabelColumns, ' ');
  } while (!rest.empty());
}

// "[Section] Key=Value, ..." of the entries the tables pair up.
std::string SettingsText(const sim::SettingsTables &tables) {
  // The three lists are paired by index, so entries beyond the shortest list are left out; with no
  // pair the text is "none".
  const size_t rows = std::min({tables.sections.size(), tables.keys.size(), tables.values.size()});
  std::string text;
  for (size_t i = 0; i < rows; ++i)
    text += (text.empty() ? "" : ", ") + std::string("[") + tables.sections[i] + "] " + tables.keys[i] + "=" +
            tables.values[i];
  return text.empty() ? "none" : text;
}

// Empty words are skipped, so "a", "", "b" gives "a b"; with no nonempty word the text is "none".
std::string WordsText(const std::vector<std::string> &words) {
  std::string text;
  for (const std::string &word : words)
    if (!word.empty()) text += (text.empty() ? "" : " ") + word;
  return text.empty() ? "none" : text;
}

// Any number this switch does not list, 1 to 3 among them, is shown as unknown.
const char *MeFunctionName(uint8_t function) {
  switch (function) {
    case 0: return "native ME";
    case 4: return "ISH";
    case 5: return "PDT";
    case 6: return "IOM";
    case 7: return "MG PHY";
    case 8: return "Thunderbolt";
    case 9: return "retimer";
    default: return "unknown";
  }
}

// What the ME, the devices and the customize data received (32h, 23h-25h, 42h).
void ComponentLines(std::string &out, const sim::Board &board) {
  // An image handed over in one call reads "in 1 call"; any other count reads "in N chunks".
  for (const sim::MeImage &image : board.me.images)
    Line(out, "32h ME", std::string(MeFunctionName(image.function)) + " image of " + SizeText(image.data.size()) +
                            " in " + std::to_string(image.calls) + (image.calls == 1 ? " call" : " chunks"));
  // This line has an empty label, so it sits under the ME image lines, or stands unlabelled when
  // there are none.
  if (board.me.queries != 0) Line(out, "", std::to_string(board.me.queries) + " native ME progress queries");
  for (const sim::SimDevice &device : board.deviceFirmware.devices) {
    std::string text = "device " + Hex2(device.type) + " \"" + sim::Utf8(device.description) + "\": ";
    if (device.writes.empty())
      text += "nothing written";
    else
      text += std::to_string(device.writes.size()) + " block writes, " + std::to_string(device.reads.size()) +
              " blocks read back, " + SizeText(device.contents.size()) + " held";
    if (device.conversions != 0) text += ", converted";
    Line(out, "23h-25h", text);
  }
  // The map yields its entries in ascending type order.
  for (const auto &[type, data] : board.extraData.customizeData)
    Line(out, "42h data", "type " + Hex2(type) + ": " + SizeText(data.size()));
  if (!board.extraData.progress.empty())
    Line(out, "41h", std::to_string(board.extraData.progress.size()) + " block update progress reports");
}

}  // namespace

// A call with capsule size 0 counts as a probe and adds no pieces. Every other call is a
// hand-over, whose pieces are totalled and whose largest piece is kept. With no calls at all there
// are no lines, even when received or pending capsules are recorded.
std::vector<std::string> SecureFlashLines(const sim::SecureFlash &secure) {
  std::vector<std::string> lines;
  if (secure.calls.empty()) return lines;
  size_t probes = 0;
  size_t handOvers = 0;
  uint64_t pieces = 0;
  uint64_t largest = 0;
  for (const sim::SecureCapsuleCall &call : secure.calls) {
    if (call.capsuleSize == 0) {
      ++probes;
      continue;
    }
    ++handOvers;
    pieces += call.pieces.size();
    for (const sim::CapsulePieceRecord &piece : call.pieces) largest = std::max(largest, piece.size);
  }
  lines.push_back(std::to_string(probes) + " probe(s), " + std::to_string(handOvers) + " hand-over call(s) with " +
                  std::to_string(pieces) + " piece(s), the largest " + SizeText(largest));
  for (const sim::ReceivedCapsule &capsule : secure.capsules)
    lines.push_back("capsule of " + SizeText(capsule.bytes.size()) + " received " +
                    (capsule.fromEsp ? "from the capsule file on the system partition" : "in memory") + ": " +
                    (capsule.accepted ? "accepted" : "refused"));
  // Bytes of a capsule that was started but never completed.
  if (!secure.pending.empty()) lines.push_back(SizeText(secure.pending.size()) + " of an unfinished capsule");
  return lines;
}

// Only taken ROM read and write calls count. A read with status 0 or kStatusMeLocked counts as a
// read. It also counts as a verify when the last counted operation on the same address was a
// write. A write with kStatusDeclined counts as declined; any other nonzero status counts as
// failed. Example: write A, read A, read A gives 1 write, 2 reads and 1 verify.
FlashActivity FlashActivityOf(const std::vector<sim::ZentiCall> &calls) {
  FlashActivity activity;
  // operator[] inserts false for an address not seen yet, and a failed call leaves the flag
  // untouched.
  std::map<uint32_t, bool> justWritten;  // block address -> last operation was a write
  std::set<uint32_t> written;
  for (const sim::ZentiCall &call : calls) {
    if (!call.Taken() || (call.function != kReadRom && call.function != kWriteRom)) continue;
    // The block's address and length come from the call's EDI and ECX inputs.
    const uint32_t address = call.in.edi;
    const uint32_t size = call.in.ecx;
    const uint8_t status = call.status();
    if (call.function == kReadRom) {
      if (status != 0 && status != kStatusMeLocked) {
        ++activity.failedCalls;
        continue;
      }
      ++activity.reads;
      activity.readBytes += size;
      if (justWritten[address]) {
        ++activity.verifies;
        activity.verifyBytes += size;
      }
      justWritten[address] = false;
    } else {
      if (status == kStatusDeclined) {
        ++activity.declinedWrites;
        continue;
      }
      if (status != 0) {
        ++activity.failedCalls;
        continue;
      }
      ++activity.writes;
      activity.writeBytes += size;
      written.insert(address);
      justWritten[address] = true;
    }
  }
  // Distinct addresses: a block written twice counts once here, but twice in writes.
  activity.blocksWritten = written.size();
  return activity;
}

// Walks the board's block groups in order, each block running blockSize bytes from the current
// offset and stopping at flash.size. A byte past the end of either image counts as 0xFF, so a
// shorter image compares as erased flash. Example: 8 KiB of flash in 4 KiB blocks, with a 4 KiB
// long and b 8 KiB long, both all 0xFF. Block 0 is compared by memcmp, block 1 through at(), and
// neither differs.
BlockDifference DifferenceOf(const sim::FlashRom &flash, const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
  auto at = [](const std::vector<uint8_t> &image, uint64_t offset) -> uint8_t {
    return offset < image.size() ? image[offset] : 0xFF;
  };
  BlockDifference difference;
  uint64_t offset = 0;
  for (const sim::FlashBlockGroup &group : sim::BlockGroupsOf(flash)) {
    for (uint32_t block = 0; block < group.count && offset < flash.size; ++block) {
      uint64_t differing = 0;
      const uint64_t end = std::min<uint64_t>(offset + group.blockSize, flash.size);
      // Where both images hold the block, one compare clears the many that
      // are alike; only a block that differs is counted byte by byte.
      const uint64_t held = std::max(offset, std::min<uint64_t>({end, a.size(), b.size()}));
      if (held > offset && std::memcmp(a.data() + offset, b.data() + offset, held - offset) != 0)
        for (uint64_t i = offset; i < held; ++i) differing += a[i] != b[i];
      // The part of the block beyond the shorter image goes through at(). Afterwards offset equals
      // end, which starts the next block.
      for (offset = held; offset < end; ++offset) differing += at(a, offset) != at(b, offset);
      difference.bytes += differing;
      // A block counts once however many of its bytes differ.
      difference.blocks += differing != 0;
    }
  }
  return difference;
}

// Each run of taken ROM reads and writes becomes one bracketed token; refused calls are skipped
// and do not break such a run. Any other taken call becomes its number, the hook call with its ECX
// byte. Equal neighbouring tokens are then merged with a count: 1Fh(01h), 1Fh(01h), a read, a
// write and 16h give "1Fh(01h) x2 [2 block reads and writes] 16h".
std::string CallSequence(const std::vector<sim::ZentiCall> &calls) {
  std::vector<std::string> tokens;
  uint64_t blockCalls = 0;
  auto flushBlocks = [&] {
    if (blockCalls != 0) tokens.push_back("[" + std::to_string(blockCalls) + " block reads and writes]");
    blockCalls = 0;
  };
  for (const sim::ZentiCall &call : calls) {
    if (!call.Taken()) continue;
    if (call.function == kReadRom || call.function == kWriteRom) {
      ++blockCalls;
      continue;
    }
    flushBlocks();
    std::string token = Hex2(call.function);
    if (call.function == kHookPoint) token += "(" + Hex2(call.in.ecx) + ")";
    tokens.push_back(token);
  }
  flushBlocks();

  std::string sequence;
  for (size_t i = 0; i < tokens.size();) {
    size_t same = 1;
    while (i + same < tokens.size() && tokens[i + same] == tokens[i]) ++same;
    if (!sequence.empty()) sequence += ' ';
    sequence += tokens[i];
    if (same > 1) sequence += " x" + std::to_string(same);
    i += same;
  }
  return sequence;
}

// Lists each 20h block write with its index, size and action. When an expected EC image is given,
// it also says whether the EC now holds exactly that image.
std::string EcFlashText(const sim::EcFlash &ec, const std::string &imageName, const std::vector<uint8_t> &image) {
  std::string text;
  if (ec.writes.empty()) {
    text = "nothing written";
  } else {
    text = std::to_string(ec.writes.size()) + " block write(s) by 20h:";
    for (const sim::EcBlockWrite &write : ec.writes)
      text += " " + std::to_string(write.index) + " (" + SizeText(write.size) + ", action " + Hex2(write.action) + ")";
  }
  if (!image.empty())
    text += ec.Read(image.size()) == image ? "; the EC now holds " + imageName
                                           : "; the EC does not hold " + imageName;
  return text;
}

// Any action of 4 or above is outside the table and reads "unknown".
std::string CompleteActionName(uint8_t action) {
  static const char *const kNames[] = {"Return To OS", "Shutdown", "Reboot", "S3"};
  return action < 4 ? kNames[action] : "unknown";
}

// Any status of 3 or above is outside the table and reads "unknown".
std::string CompleteStatusName(uint8_t status) {
  static const char *const kNames[] = {"AP Terminated", "Flash Entire", "Flash Partial"};
  return status < 3 ? kNames[status] : "unknown";
}

// Counts each drop from one figure to the next: 0, 50, 40, 100 gives "4 figures from 0 to 100 %,
// falling 1 times".
std::string ProgressText(const std::vector<uint8_t> &percentages) {
  if (percentages.empty()) return "the protocol was given nothing";
  size_t falls = 0;
  for (size_t i = 1; i < percentages.size(); ++i)
    if (percentages[i] < percentages[i - 1]) ++falls;
  return std::to_string(percentages.size()) + " figures from " + std::to_string(percentages.front()) + " to " +
         std::to_string(percentages.back()) + " %, " +
         (falls == 0 ? std::string("never falling") : "falling " + std::to_string(falls) + " times");
}

std::string OverrideValueText(const std::optional<std::vector<uint8_t>> &value) {
  if (!value) return "absent";
  const std::vector<uint8_t> &bytes = *value;
  // UTF-16 when every odd byte is 0 (a command line), else bytes of ASCII.
  bool wide = bytes.size() % 2 == 0 && !bytes.empty();
  for (size_t i = 1; wide && i < bytes.size(); i += 2) wide = bytes[i] == 0;
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += wide ? 2 : 1) {
    const uint8_t c = bytes[i];
    // Only a final zero character is dropped: 'a', 0, 0, 0 is read as wide and shows "a" (4
    // bytes), while a zero earlier in the text shows as \x00.
    if (wide && c == 0 && i + 2 == bytes.size()) break;  // its terminator
    if (c == '\n') text += "\\n";
    else if (c >= 0x20 && c < 0x7F) text += static_cast<char>(c);
    else text += "\\x" + Hex2(c).substr(0, 2);
  }
  constexpr size_t kShown = 60;
  // The text is cut at 60 characters, but the byte count is always that of the whole value.
  if (text.size() > kShown) text = text.substr(0, kShown) + "...";
  return "\"" + text + "\" (" + std::to_string(bytes.size()) + " bytes)";
}

std::string FormatSummary(const RunRecord &record) {
  std::string out = "---- trevok-sim summary ----\n";
  if (record.board != nullptr) {
    const sim::Board &board = *record.board;
    const std::string identity = "model \"" + sim::Utf8(board.identity.modelName) + "\", BIOS \"" +
                                 sim::Utf8(board.identity.biosVersion) + "\", vendor " + Hex4(board.identity.vendorId);
    // A description, when given, takes the "board" label, and the identity line then follows
    // unlabelled.
    const bool described = !record.boardDescription.empty();
    if (described) Line(out, "board", record.boardDescription);
    Line(out, described ? "" : "board", identity);
    Line(out, "", "flash " + SizeText(board.flash.size) + " at " + Hex8(board.flash.Base()));
  }
  Line(out, "run", record.runFunction + " returned " + (record.runResult ? "TRUE" : "FALSE") +
                       ", then EndProgram; " + std::to_string(record.keysRead) + " key(s) read");

  // Calls per function, in the order first made.
  std::vector<uint8_t> order;
  std::map<uint8_t, uint64_t> counts;
  std::map<std::string, uint64_t> refused;
  uint64_t taken = 0;
  // Refused calls are counted by outcome name, so they print sorted by that name. Taken calls are
  // counted per function, and order keeps first appearance: calls 16h, 1Fh, 16h list "16h x2"
  // before "1Fh x1".
  for (const sim::ZentiCall &call : record.calls) {
    if (!call.Taken()) {
      ++refused[OutcomeName(call.outcome)];
      continue;
    }
    ++taken;
    if (counts[call.function]++ == 0) order.push_back(call.function);
  }
  Line(out, "ZENTI calls", taken == 0 ? "none taken" : std::to_string(taken) + " taken");
  for (uint8_t function : order)
    Line(out, "", Hex2(function) + " x" + std::to_string(counts[function]) + "  " + FunctionName(function));
  for (const auto &[why, count] : refused) Line(out, "", std::to_string(count) + " refused: " + why);
  if (taken != 0) Line(out, "sequence", CallSequence(record.calls));

  const FlashActivity flash = FlashActivityOf(record.calls);
  if (flash.reads + flash.writes + flash.declinedWrites + flash.failedCalls == 0) {
    Line(out, "flash", "nothing read or written");
  } else {
    // Each count with the bytes of its own calls: the verifies are counted
    // on a line of their own.
    Line(out, "flash", std::to_string(flash.reads - flash.verifies) + " block reads (compare or read): " +
                           SizeText(flash.readBytes - flash.verifyBytes));
    Line(out, "", std::to_string(flash.writes) + " block writes to " + std::to_string(flash.blocksWritten) +
                      " blocks, " + SizeText(flash.writeBytes) + " written");
    Line(out, "", std::to_string(flash.verifies) + " blocks verified (read back after a write)");
    if (flash.declinedWrites != 0)
      Line(out, "", std::to_string(flash.declinedWrites) + " writes declined by the firmware (29h)");
    if (flash.failedCalls != 0) Line(out, "", std::to_string(flash.failedCalls) + " reads or writes failed");
  }

  if (record.board != nullptr) {
    const sim::FlashRom &rom = record.board->flash;
    const sim::FlashCounters &counters = rom.counters;
    // These come from the simulated flash's own counters, not from the calls, so they also reflect
    // programming that no block write reported.
    if (counters.bytesWritten + counters.blocksErased != 0)
      Line(out, "", std::to_string(counters.blocksErased) + " erase blocks erased, " + SizeText(counters.bytesWritten) +
                        " programmed");
    // Both comparisons need the image taken before the run. The expected image is compared against
    // the same after image.
    if (!record.flashBefore.empty()) {
      const std::vector<uint8_t> after = sim::FlashImage(rom);
      const BlockDifference changed = DifferenceOf(rom, record.flashBefore, after);
      Line(out, "", changed.blocks == 0 ? std::string("the flash is as it was before the run")
                                        : "the flash changed in " + std::to_string(changed.blocks) + " blocks: " +
                                              std::to_string(changed.bytes) + " bytes differ from before the run");
      if (!record.image.empty()) {
        const BlockDifference left = DifferenceOf(rom, record.image, after);
        Line(out, "", left.blocks == 0 ? "the flash now equals " + record.imageName
                                       : "the flash differs from " + record.imageName + " in " +
                                             std::to_string(left.blocks) + " blocks");
      }
    }
  }

  if (record.capsule) {
    Line(out, "progress", record.progress ? ProgressText(*record.progress)
                                          : std::string("no capsule update progress protocol offered"));
    for (size_t i = 0; i < record.overrides.size(); ++i) {
      const OverrideVariable &variable = record.overrides[i];
      Line(out, i == 0 ? "overrides" : "", variable.name + " before the run: " + OverrideValueText(variable.before));
      Line(out, "", variable.name + " after the run:  " + OverrideValueText(variable.after));
    }
  }

  Line(out, "time", Seconds(record.virtualNs) + " on the virtual clock (waits included)");
  if (record.board != nullptr && record.board->flash.counters.hardwareNs != 0)
    Line(out, "", "flash hardware estimate " + Seconds(record.board->flash.counters.hardwareNs) +
                      " (the board's cost model)");

  // Only a run that went for the EC (its part asked by 21h, or blocks
  // written by 20h) says what the EC holds.
  const bool ecUpdate = std::any_of(record.calls.begin(), record.calls.end(), [](const sim::ZentiCall &call) {
    return call.Taken() && (call.function == kEcWrite || call.function == kEcPart);
  });
  // Writes already recorded by the EC also bring this line, even with no taken 20h or 21h call.
  if (record.board != nullptr && (!record.board->ec.writes.empty() || ecUpdate))
    Line(out, "EC flash", EcFlashText(record.board->ec, record.imageName, record.ecImage));

  if (record.board != nullptr && !record.board->oemOdmReports.empty()) {
    std::string reports;
    for (const sim::OemOdmReport &report : record.board->oemOdmReports)
      reports += (reports.empty() ? "" : " ") + std::string("(") + std::to_string(report.action) + "," +
                 std::to_string(report.status) + ")";
    Line(out, "1Ah reports", reports + " (action, status)");
  }
  if (record.board != nullptr) {
    const std::vector<std::string> secure = SecureFlashLines(record.board->secureFlash);
    for (size_t i = 0; i < secure.size(); ++i) Line(out, i == 0 ? "48h" : "", secure[i]);
  }
  for (const std::string &file : record.espCapsuleFiles) Line(out, "ESP file", file);
  // Only the last settings tables and the last word list received are shown.
  if (record.board != nullptr && !record.board->settingsReceived.empty())
    Line(out, "1Dh passed", SettingsText(record.board->settingsReceived.back()));
  if (record.board != nullptr && !record.board->parameterWords.received.empty())
    Line(out, "19h words", WordsText(record.board->parameterWords.received.back()));
  if (record.board != nullptr) {
    const sim::SystemPassword &password = record.board->systemPassword;
    if (password.statusQueries + password.checks.size() != 0) {
      std::string text = "asked whether one is set " + std::to_string(password.statusQueries) + "x";
      for (bool right : password.checks) text += std::string(", checked: ") + (right ? "right" : "wrong");
      Line(out, "password", "43h " + text);
    }
  }
  if (record.wakeAlarm) {
    char text[64];
    std::snprintf(text, sizeof text, "RTC alarm at %02u:%02u:%02u, alarm interrupt %s", record.wakeAlarm->hour,
                  record.wakeAlarm->minute, record.wakeAlarm->second, record.wakeAlarmEnabled ? "on" : "off");
    Line(out, "wake-up", text);
  }
  if (record.board != nullptr) ComponentLines(out, *record.board);
  // Only the last completion request is named; with no board, or no request, the line says none
  // was sent.
  if (record.board == nullptr || record.board->completions.empty()) {
    Line(out, "completion", "none sent (no 16h)");
  } else {
    const sim::CompletionRequest &last = record.board->completions.back();
    Line(out, "completion", "action " + Hex2(last.action) + " \"" + CompleteActionName(last.action) + "\", status " +
                                Hex2(last.status) + " \"" + CompleteStatusName(last.status) + "\"");
  }
  // Notes and problems come last, one labelled line each, in the order the record holds them.
  for (const std::string &note : record.notes) Line(out, "note", note);
  for (const std::string &problem : record.problems) Line(out, "problem", problem);
  return out;
}

}  // namespace simtool
