// The power check's boxes as the laptop shows them, row by row (80 columns
// each), written out here independently of the driver.
#pragma once

#include <string>
#include <vector>

namespace power_boxes {

// Pads text with spaces to 79 characters and closes it with '#', giving 80 columns; text must be
// at most 79 characters. For example, "# press any key to exit." (24) gets 55 spaces.
inline std::string Row(const std::string &text) { return text + std::string(79 - text.size(), ' ') + "#"; }
inline const std::string kFrame = "#" + std::string(78, '=') + "#";
inline const std::string kEmpty = "#" + std::string(78, ' ') + "#";

// Rows are joined with no line breaks, as the console transcript shows them, so a box of n rows is
// n*80 characters.
inline std::string Join(const std::vector<std::string> &rows) {
  std::string box;
  for (const std::string &row : rows) box += row;
  return box;
}

// Header, reason, empty row, two fixed lines and frame: six rows. The reason goes through Row, so
// the caller supplies its leading "# ".
inline std::string Quor(const std::string &reason) {
  return Join({"#===================================== ERROR ==================================#", Row(reason), kEmpty,
               Row("# ROM update not performed."), Row("# press any key to exit."), kFrame});
}

// The bound is placed into fixed text with no padding, so its length changes this row's width.
inline std::string Kelmira(const std::string &bound) {
  return Join({"#==================================== ERROR ===================================#", kEmpty,
               "#                         System must plug-in AC cord                          #",
               "#                and DC capacity should over " + bound + "% during flash BIOS            #", kEmpty,
               kFrame});
}

// Frame, title, one padded row per line, then frame; a box has lines + 3 rows.
inline std::string Warning(const std::string &title, const std::vector<std::string> &lines) {
  std::vector<std::string> rows = {kFrame, Row(title)};
  for (const std::string &line : lines) rows.push_back(Row(line));
  rows.push_back(kFrame);
  return Join(rows);
}

// The two lines shared by the long No AC and No Battery warnings.
inline const std::vector<std::string> kBothNeeded = {
    "# This process requires AC power and a charged battery to avoid an accidental",
    "# power-off during an update."};

// The long forms differ from the short ones in title indent and body text.
inline std::string LongNoAc() { return Warning("#                       Warning: No AC Connected", kBothNeeded); }
inline std::string LongNoBattery() { return Warning("#                       Warning: No Battery Connected", kBothNeeded); }
inline std::string LongBatteryLow() {
  return Warning("#                       Warning: Battery Too Low",
                 {"# This process requires AC power and a charged battery to avoid an accidental",
                  "# power-off during an update. Connect the AC adapter and make sure a charged",
                  "# battery is in the computer."});
}
inline std::string ShortNoAc() {
  return Warning("#                           Warning: No AC Connected",
                 {"# This process requires AC power to avoid an accidental power-off during an",
                  "# update."});
}
inline std::string ShortNoBattery() {
  return Warning("#                        Warning: No Battery Connected",
                 {"# This process requires a charged battery to avoid an accidental power-off",
                  "# during an update."});
}
// The bound sits inside text passed through Row, so the row stays 80 columns while that text fits
// in 79.
inline std::string ShortBatteryLow(const std::string &bound) {
  return Warning("#                           Warning: Battery Too Low",
                 {"# This process requires a " + bound + "% full battery to avoid an accidental power-off",
                  "# during an update."});
}

}  // namespace power_boxes
