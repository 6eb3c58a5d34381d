/*
 * Collects one entry per flash block handled in a pass into a heap array and logs it in pages. The
 * array is sized on first use to the ROM's block count plus one. Each time the count reaches a
 * multiple of 128, the last 128 entries are formatted as eight lines. Each line shows the offset
 * from the ROM base, the address, the 'R'/'.' protection marks and the entries' own marks.
 * ResetBlockActionLog frees the array so the next pass allocates afresh, while
 * ResetBlockActionLogAtLoad only drops the pointer.
 */
#include "firmware/update/block_action_log.h"

#include "base/log.h"
#include "base/memory_helpers.h"
#include "firmware/layout/block_table.h"
#include "firmware/layout/flash_part.h"
#include "uefi/print.h"

namespace {

constexpr UINT32 kEntriesPerPage = 128;
// 128 entries / 16 marks per line = 8 lines per page.
constexpr UINT32 kLinesPerPage = kEntriesPerPage / BLOCK_MARKS_PER_LINE;
// 8 lines of "[%8X]  %08X   %s   %s\r\n": 66 characters each.
constexpr UINT32 kPageChars = 1024;

// Shared by LogBlockAction and WriteLastPage; NULL with capacity 0 until the first entry of a pass
// allocates it.
BlockActionLogEntry *ActionLog = NULL;
UINT32 ActionLogCapacity = 0;
UINT32 ActionLogCount = 0;

const CHAR16 kNotation[] =
    u" [== ROM Block Notation ==]\r\n"
    u"  .: Not Portected Block\r\n"
    u"  R: Reserved Block (protected block)\r\n"
    u" [== Block Action Notation ==]\r\n"
    u"  .: No Action\r\n"
    u"  S: Skip Block (data match, don't need to write.)\r\n"
    u"  W: Write Block (data write success)\r\n"
    u"  V: Verified Block (data write success and verified)\r\n"
    u"  Offset  |  Address |      ROM Block      |     Block Action\r\n"
    u"----------+----------+---------------------+---------------------\r\n";

// Entry k of a line owns character k of the first group and k + 3 of the
// second ("........ - ........").
template <typename MarkOf>
VOID BuildMarks(const BlockActionLogEntry *Entries, CHAR16 *Text, MarkOf Mark) {
  // The initializer fills all 20 characters including the NUL, so copying it whole leaves Text
  // terminated.
  const CHAR16 Blank[BLOCK_MARK_TEXT_CHARS] = u"........ - ........";
  for (UINT32 i = 0; i < BLOCK_MARK_TEXT_CHARS; ++i) Text[i] = Blank[i];
  if (Entries == NULL) return;
  // Example: k = 0..7 land on characters 0..7, k = 8..15 on 11..18, stepping over the " - " at
  // 8..10.
  for (UINT32 k = 0; k < BLOCK_MARKS_PER_LINE; ++k) Text[k < 8 ? k : k + 3] = Mark(Entries[k]);
}

VOID WriteLastPage() {
  CHAR16 *Page = static_cast<CHAR16 *>(AllocateZeroMemory(kPageChars * sizeof(CHAR16)));
  if (Page == NULL) return;
  const UINT32 RomBase = GetRomBaseAddress();
  // Called only when the count is a multiple of 128, so the count is at least 128 and First stays
  // inside the array.
  const BlockActionLogEntry *First = ActionLog + ActionLogCount - kEntriesPerPage;
  UINTN Used = 0;
  for (UINT32 Line = 0; Line < kLinesPerPage; ++Line) {
    const BlockActionLogEntry *Entries = First + Line * BLOCK_MARKS_PER_LINE;
    CHAR16 Protect[BLOCK_MARK_TEXT_CHARS];
    CHAR16 Action[BLOCK_MARK_TEXT_CHARS];
    BuildBlockProtectMarks(Entries, Protect);
    BuildBlockActionMarks(Entries, Action);
    // Used advances by the characters each line added, and the room left is passed in bytes.
    Used += UnicodeSPrint(Page + Used, (kPageChars - Used) * sizeof(CHAR16), u"[%8X]  %08X   %s   %s\r\n",
                          Entries[0].Address - RomBase, Entries[0].Address, Protect, Action);
  }
  LogMessage(LogLevelDetail, u"%s", Page);
  FreeMemory(&Page);
}

}  // namespace

VOID BuildBlockProtectMarks(const BlockActionLogEntry *Entries, CHAR16 *Text) {
  BuildMarks(Entries, Text,
             [](const BlockActionLogEntry &Entry) -> CHAR16 { return IsBlockProtectedAt(Entry.Address) ? u'R' : u'.'; });
}

VOID BuildBlockActionMarks(const BlockActionLogEntry *Entries, CHAR16 *Text) {
  BuildMarks(Entries, Text, [](const BlockActionLogEntry &Entry) -> CHAR16 { return Entry.Mark; });
}

VOID LogBlockAction(UINT32 Address, CHAR16 Mark) {
  if (!IsLogToFileEnabled()) return;
  if (ActionLog == NULL) {
    // One more slot than the ROM has blocks, counted at the time of the pass's first entry.
    const UINT32 Capacity = GetRomBlockCount() + 1;
    ActionLog = static_cast<BlockActionLogEntry *>(AllocateZeroMemory(Capacity * sizeof(BlockActionLogEntry)));
    // On a failed allocation the entry is dropped and the next call tries to allocate again.
    if (ActionLog == NULL) return;
    ActionLogCapacity = Capacity;
    ActionLogCount = 0;
    LogMessage(LogLevelDetail, u"%s", kNotation);
  }
  // Room for one pass: entries beyond it are dropped.
  if (ActionLogCount >= ActionLogCapacity) return;
  ActionLog[ActionLogCount++] = {Address, Mark};
  // Example: the 128th entry logs entries 0..127 and the 256th logs 128..255; entries past the
  // last multiple of 128 are never paged here.
  if (ActionLogCount % kEntriesPerPage != 0) return;
  WriteLastPage();
  // The low byte is 0 after every 256 entries, so a blank line follows every second page.
  if ((ActionLogCount & 0xFF) == 0) LogMessage(LogLevelDetail, u"\r\n");
}

VOID ResetBlockActionLog() {
  FreeMemory(&ActionLog);
  ActionLogCapacity = 0;
  ActionLogCount = 0;
}

VOID ResetBlockActionLogAtLoad() {
  // The pointer is cleared without a free, unlike ResetBlockActionLog.
  ActionLog = NULL;
  ActionLogCapacity = 0;
  ActionLogCount = 0;
}
