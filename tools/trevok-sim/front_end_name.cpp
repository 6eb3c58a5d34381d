/*
 * Works out the file name the driver derives from argument 0, and records in words each step that
 * changed it. The steps are joined with "; ".
 */
#include "front_end_name.h"

#include <vector>

namespace simtool {

namespace {

constexpr std::u16string_view kEfi = u".efi";

std::string Joined(const std::vector<std::string> &steps) {
  std::string text;
  for (const std::string &step : steps) text += (text.empty() ? "" : "; ") + step;
  return text;
}

}  // namespace

FrontEndFile DriverFrontEndFile(std::u16string_view argument0) {
  std::vector<std::string> steps;
  std::u16string_view name = argument0;
  // Only the first ':' and the last '\' count. For example, "fs0:\tools\Flash.EFI" becomes
  // "Flash.EFI", which lacks a lowercase ".efi" and so becomes "Flash.EFI.efi".
  if (const size_t colon = name.find(u':'); colon != std::u16string_view::npos) name.remove_prefix(colon + 1);
  if (const size_t slash = name.rfind(u'\\'); slash != std::u16string_view::npos) name.remove_prefix(slash + 1);
  // A shorter name means a prefix went; this one size test stands for both cuts.
  if (name.size() != argument0.size()) steps.push_back("it takes the name after the first ':' and the last '\\'");
  if (name.size() > kFrontEndNameChars) {
    name = name.substr(0, kFrontEndNameChars);
    steps.push_back("it cuts the name to " + std::to_string(kFrontEndNameChars) + " characters");
  }
  FrontEndFile file{std::u16string(name), {}};
  // The search runs on the cut name, so an ".efi" cut off by the limit is appended again.
  if (name.find(kEfi) == std::u16string_view::npos) {
    file.name += kEfi;
    steps.push_back("it appends \".efi\" to a name without \".efi\" in lower case");
  }
  file.how = Joined(steps);
  return file;
}

}  // namespace simtool
