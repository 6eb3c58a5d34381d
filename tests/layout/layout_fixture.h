// The driver's flash layout against a simulated board: the firmware channel
// is opened as Initialize opens it (the channel fixture's Open), then the test
// asks for maps and tables.
#pragma once

#include <cctype>
#include <string>

#include "firmware/layout/block_table.h"
#include "firmware_channel/channel_fixture.h"

class LayoutTest : public ChannelTest {
 protected:
  // The protected rows of the block table as index ranges: "0-5,8,48-49".
  static std::string ProtectedBlocks() {
    std::string out;
    const UINT32 rows = GetBlockTableRowCount();
    for (UINT32 i = 0; i < rows; ++i) {
      if (!BlockTable[i].Protected) continue;
      UINT32 last = i;
      while (last + 1 < rows && BlockTable[last + 1].Protected) ++last;
      if (!out.empty()) out += ',';
      out += std::to_string(i);
      if (last != i) out += '-' + std::to_string(last);
      i = last;
    }
    return out;
  }
};

// The name of a case of a row table: the letters and digits of its `what`.
template <typename Row>
std::string RowName(const testing::TestParamInfo<Row> &info) {
  std::string name;
  for (const char *c = info.param.what; *c != 0; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  return name;
}
