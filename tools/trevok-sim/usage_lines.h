// The option lines of the host tools' --help texts, kept within a terminal's
// 80 columns.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace simtool {

inline constexpr size_t kUsageColumns = 80;

struct UsageRow {
  std::string left;       // "  --image NAME=FILE"
  std::string_view help;  // a '\n' starts a new line
};

// Each row's left part in a column of its own (at least minColumn wide, and
// two blanks wider than the widest left part), its help after it broken at
// blanks into lines of at most 80 columns, further lines indented under the
// first. A word longer than a line stands whole on its own.
std::string UsageLines(const std::vector<UsageRow> &rows, size_t minColumn = 0);

}  // namespace simtool
