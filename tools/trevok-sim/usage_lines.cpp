/*
 * Lays out the option rows of a --help text. UsageLines picks one left column for all rows, pads
 * each row's left part to it, and wraps the help text to the width that remains. Cut picks each
 * break point. Lines after the first of a row are indented by the same column.
 */
#include "usage_lines.h"

#include <algorithm>

namespace simtool {

namespace {

// The longest start of text within width that ends before a blank; the
// whole first word when none fits.
size_t Cut(std::string_view text, size_t width) {
  if (text.size() <= width) return text.size();
  // With width 10, the text "alpha beta gamma" has its last blank within the width at 10, so the
  // cut gives "alpha beta". A blank only at position 0, or none at all, falls back to the first
  // blank.
  size_t blank = text.rfind(' ', width);
  if (blank == std::string_view::npos || blank == 0) blank = text.find(' ');
  return blank == std::string_view::npos ? text.size() : blank;
}

}  // namespace

std::string UsageLines(const std::vector<UsageRow> &rows, size_t minColumn) {
  size_t column = minColumn;
  for (const UsageRow &row : rows) column = std::max(column, row.left.size() + 2);
  // A column of 80 or more leaves a width of 1, so each word stands on its own line.
  const size_t width = kUsageColumns > column ? kUsageColumns - column : 1;

  std::string text;
  for (const UsageRow &row : rows) {
    std::string lead = row.left;
    lead.resize(column, ' ');
    std::string_view rest = row.help;
    do {
      // The text is broken at its next '\n' first. When there is none, npos and the min leave the
      // whole rest.
      const size_t end = std::min(rest.find('\n'), rest.size());
      const size_t cut = Cut(rest.substr(0, end), width);
      text += lead + std::string(rest.substr(0, cut)) + "\n";
      lead.assign(column, ' ');
      rest.remove_prefix(cut);
      // Drops the one blank or '\n' the cut stopped at, so the next line does not start with it.
      if (!rest.empty() && (rest.front() == ' ' || rest.front() == '\n')) rest.remove_prefix(1);
    } while (!rest.empty());
  }
  return text;
}

}  // namespace simtool
