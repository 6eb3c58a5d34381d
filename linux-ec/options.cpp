/*
 * Parses the slash options into gParameter and prints the help table. AnalysisParameter walks argv
 * from index 2 and splits each word into a letter and a value character. It hands these to
 * TakeOption, whose answer decides whether parsing goes on, stops early with success, or fails.
 * Several letters are accepted and change nothing. The rest set fields such as the autoload mode,
 * the post-flash action and its seconds, the block count, the port pair and the fetch flag. These
 * writes land on the record InitVariable already filled, so /f and /o replace the block count and
 * port pair set there.
 */
#include "dravin64/options.h"

#include "dravin64/ec_port.h"

namespace dravin64 {
namespace {

struct HelpLine {
  const char* text;
  const char* padding;
};

constexpr HelpLine kHelp[] = {
    {"/ad -> Autoload Disable", "                  "},
    {"/an -> Autoload oN", "                       "},
    {"/af -> Autoload oFF", "                      "},
    {"/bi -> flash burn in test, syntax: dravin64 filename1 /b filename2", ""},
    {"/br -> flash burn in test, It count the file FlashTimes.NSH", " "},
    {"/cx -> wait x(0~9) second(s) to do Coldboot.", "  "},
    {"/f  -> assign update Flash size 0:64K, 2: 128K, 4:192K, 8:256K", ""},
    {"/e  -> erase EC only", " "},
    {"/fx -> assign ROM size to write, 1: 64K, 2: 128K, 4: 192K, 8: 256K", ""},
    {"/g  -> flash will reserv Gsensor Data ROM for IT8380", " "},
    {"/hx -> wait x(0~9) second(s) to do sHutdown.", "  "},
    {"/i  -> don't check EC ID code.", "           "},
    {"/k  -> sKip check the AC adapter.", "        "},
    {"/l  -> support ITE5570", "\t\t\t\t\t\t       "},
    {"/o  -> flash i/O port 0:60/64, 1:62/66, 2:68/6C, 3:6A/6E", ""},
    {"/p  -> stay in DOS", "                       "},
    {"/r  -> fetch EC ROM code.", "                "},
    {"/s  -> update Special ROM type, as MXIC", "  "},
    {"/u  -> plugged NODLEX tool. as NODLEX.exe", ""},
    {"/v  -> for VPRO system (PS: time >= 4 Second)", " "},
    {"/wx -> wait x(0~9) second(s) to do EC reset by watch-dog timeout only support IT8380", ""},
    {"/y  -> force to update EC ROM, it's non check project name", " "},
};

void ShowHelp(Context& ctx) {
  Print(ctx, "\n");
  // Each line is indented by eight spaces and followed by its padding.
  for (const HelpLine& line : kHelp) Print(ctx, "        %s%s\n", line.text, line.padding);
  Print(ctx, "\n");
}

// Converts ASCII capitals only; every other character passes unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Block count of /f: 8 gives 4 blocks, 4 gives 3, 2 gives 2, anything else 1.
uint8_t BlocksOfFlashSizeOption(char c) {
  // Example: "/f4" gives 3 blocks, and "/f" alone gives 1.
  switch (c) {
    case '8': return 4;
    case '4': return 3;
    case '2': return 2;
    default: return 1;
  }
}

enum class Parsed { kNext, kStop, kWrong };

// One option word; `letter` and `value` are its second and third characters
// ('\0' where the word is shorter). The letter is taken in either case; the
// choice after /a and /b only as the option list spells it.
Parsed TakeOption(Context& ctx, char letter, char value) {
  Parameter& p = ctx.gParameter;
  switch (Lower(letter)) {
    case 'a':
      switch (value) {
        case 'd': case 'n': case 'f': p.autoload = static_cast<uint8_t>(value); return Parsed::kNext;
        // /ah prints the help and then fails, so the run stops with the parameter message.
        case 'h': ShowHelp(ctx); return Parsed::kWrong;
        default: return Parsed::kWrong;
      }
    case 'b':
      switch (value) {
        // /bi ends parsing at once with success, and later words are not read.
        case 'i': p.burn_in = 1; return Parsed::kStop;
        // /br is accepted and stores nothing.
        case 'r': return Parsed::kNext;
        default: return Parsed::kWrong;
      }
    case 'c': case 'h': case 'w':
      p.after_flash = static_cast<uint8_t>(Lower(letter));
      // Example: "/h5" stores 'h' and 5, while "/h" or "/hx" store 0 seconds.
      p.after_flash_seconds = Char2Dec(value);
      return Parsed::kNext;
    case 'e':
      return Parsed::kNext;
    case 'f':
      p.block_count = BlocksOfFlashSizeOption(value);
      return Parsed::kNext;
    case 'o':
      // Only a digit is taken; digits 4 to 9 reach SetIO_Port, which then selects 62h/66h.
      if (!IsDigit(value)) return Parsed::kWrong;
      SetIO_Port(ctx, Char2Dec(value));
      return Parsed::kNext;
    case 'r':
      p.fetch_rom = 1;
      return Parsed::kNext;
    case 'g': case 'i': case 'k': case 'l': case 'p': case 's': case 'u': case 'v': case 'y':
      return Parsed::kNext;
    // This also catches a word of just "/", whose letter is the NUL character.
    default:
      return Parsed::kWrong;
  }
}

}  // namespace

uint8_t Char2Dec(char c) { return IsDigit(c) ? static_cast<uint8_t>(c - '0') : 0; }

bool AnalysisParameter(Context& ctx, int argc, char* const* argv, const char* file_name) {
  for (int i = 2; i < argc; ++i) {
    const char* word = argv[i];
    // Only argv[2] can be skipped here. It is skipped when it is the same pointer getopt returned
    // for the file name, or when it does not begin with '/'.
    if (i == 2 && (word == file_name || word[0] != '/')) continue;
    // Never look past the end of a short word.
    const char letter = word[0] != '\0' ? word[1] : '\0';
    const char value = letter != '\0' ? word[2] : '\0';
    switch (TakeOption(ctx, letter, value)) {
      case Parsed::kNext: break;
      case Parsed::kStop: return true;
      case Parsed::kWrong: return false;
    }
  }
  // Reached after the last word, or at once when the only word is a skipped argv[2].
  return true;
}

}  // namespace dravin64
