#include "profile_json.h"

#include <set>
#include <string>
#include <vector>

namespace simtool {

namespace {

// Where a byte offset of the text lies, counted from 1.
std::string LineAndColumn(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// The reader's own words without its prefix "[json.exception...] parse error
// at line L, column C: ".
std::string Reason(const std::string &message) {
  const size_t column = message.find("column ");
  const size_t colon = message.find(": ", column == std::string::npos ? 0 : column);
  return colon == std::string::npos ? message : message.substr(colon + 2);
}

// A pass over the text that builds nothing: it finds the first duplicate key
// (with the path of its object, as the field readers name places) and the
// position of a syntax error.
class StrictPass : public nlohmann::json_sax<Json> {
 public:
  explicit StrictPass(std::string_view text) : text_(text) {}

  std::string fault;  // the message; empty: none

  bool null() override { return Value(); }
  bool boolean(bool) override { return Value(); }
  bool number_integer(number_integer_t) override { return Value(); }
  bool number_unsigned(number_unsigned_t) override { return Value(); }
  bool number_float(number_float_t, const string_t &) override { return Value(); }
  bool string(string_t &) override { return Value(); }
  bool binary(binary_t &) override { return Value(); }
  bool start_object(std::size_t) override {
    frames_.push_back({true, {}, {}, 0});
    return true;
  }
  bool key(string_t &name) override {
    Frame &object = frames_.back();
    object.key = name;
    if (object.keys.insert(name).second) return true;
    fault = Path() + ": the key is given twice in one object";
    return false;
  }
  bool end_object() override { return End(); }
  bool start_array(std::size_t) override {
    frames_.push_back({false, {}, {}, 0});
    return true;
  }
  bool end_array() override { return End(); }
  bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &error) override {
    // position counts the characters read, the faulty one included.
    fault = "profile: not valid JSON at " + LineAndColumn(text_, position == 0 ? 0 : position - 1) + ": " +
            Reason(error.what());
    return false;
  }

 private:
  struct Frame {
    bool object;
    std::set<std::string> keys;
    std::string key;  // object: the member being read
    size_t index;     // array: the element being read
  };

  bool Value() {
    if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
    return true;
  }
  bool End() {
    frames_.pop_back();
    return Value();
  }
  std::string Path() const {
    std::string path;
    for (const Frame &frame : frames_) {
      if (frame.object)
        path += (path.empty() ? "" : ".") + frame.key;
      else
        path += "[" + std::to_string(frame.index) + "]";
    }
    return path;
  }

  std::string_view text_;
  std::vector<Frame> frames_;
};

}  // namespace

Json ParseProfileJson(std::string_view text) {
  StrictPass pass(text);
  if (!Json::sax_parse(text, &pass, Json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/true))
    throw ProfileError(pass.fault.empty() ? "profile: not valid JSON" : pass.fault);
  return Json::parse(text, nullptr, /*allow_exceptions=*/false, /*ignore_comments=*/true);
}

}  // namespace simtool
