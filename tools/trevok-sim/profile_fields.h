// Reading plain records from JSON by tables of fields: each record type that a
// profile may hold has one table row per member (its JSON name and how it is
// read), so a new member is one new row. Values are checked as they are read
// (type, range, unknown keys) and a fault names where it is, for example
// "power.batteryPercent: expected a number from 0 to 255".
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace simtool {

using Json = nlohmann::json;

// A profile that cannot be used; what() says where and why.
class ProfileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Called with each file a profile names (its path, and the member that names
// it, "flash.contents") before the file is read; it throws to refuse it.
using NamedFileCheck = std::function<void(const std::filesystem::path &file, const std::string &member)>;

// Where the reader is, for messages, and the directory that file names in
// the profile are relative to.
class ReadContext {
 public:
  explicit ReadContext(std::filesystem::path baseDirectory = {}, NamedFileCheck checkNamedFile = {})
      : base_(std::move(baseDirectory)), checkNamedFile_(std::move(checkNamedFile)) {}

  const std::filesystem::path &BaseDirectory() const { return base_; }
  // The file a member names, relative to BaseDirectory(), once the check
  // given to the reader (if any) has let it pass.
  std::filesystem::path NamedFile(const std::string &name) const;
  std::string Where() const;
  [[noreturn]] void Fail(const std::string &why) const;

  // Enters a member or an element for the life of the object.
  class Step {
   public:
    Step(ReadContext &context, std::string name) : context_(context) { context_.path_.push_back(std::move(name)); }
    ~Step() { context_.path_.pop_back(); }
    Step(const Step &) = delete;
    Step &operator=(const Step &) = delete;

   private:
    ReadContext &context_;
  };

 private:
  std::filesystem::path base_;
  NamedFileCheck checkNamedFile_;
  std::vector<std::string> path_;
};

template <class Record>
struct FieldRow {
  std::string_view name;
  std::function<void(Record &, const Json &, ReadContext &)> read;
};
template <class Record>
using FieldTable = std::vector<FieldRow<Record>>;

// Specialised for each record type a profile may hold:
//   template <> struct RecordFields<T> { static const FieldTable<T> &Table(); };
template <class T>
struct RecordFields;
// Specialised for each enum a profile may hold:
//   template <> struct EnumNames<T> { static const std::vector<std::pair<std::string_view, T>> &Names(); };
template <class T>
struct EnumNames;

template <class T>
concept TableRecord = requires { RecordFields<T>::Table(); };
template <class T>
concept NamedEnum = std::is_enum_v<T> && requires { EnumNames<T>::Names(); };

// "0x1F", "31", "16MiB", "64K": nullopt when the text is none of these.
std::optional<uint64_t> ParseUnsigned(std::string_view text);

// ---- values ----

void ReadValue(bool &out, const Json &json, ReadContext &context);
void ReadValue(std::string &out, const Json &json, ReadContext &context);
void ReadValue(std::u16string &out, const Json &json, ReadContext &context);
uint64_t ReadUnsigned(const Json &json, ReadContext &context, uint64_t max);

template <class T>
  requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
void ReadValue(T &out, const Json &json, ReadContext &context) {
  out = static_cast<T>(ReadUnsigned(json, context, std::numeric_limits<T>::max()));
}

template <NamedEnum T>
void ReadValue(T &out, const Json &json, ReadContext &context) {
  std::string known;
  if (json.is_string()) {
    for (const auto &[name, value] : EnumNames<T>::Names()) {
      if (json.get<std::string>() == name) {
        out = value;
        return;
      }
    }
  }
  for (const auto &[name, value] : EnumNames<T>::Names()) known += (known.empty() ? "" : ", ") + std::string(name);
  context.Fail("expected one of " + known);
}

template <TableRecord T>
void ReadValue(T &out, const Json &json, ReadContext &context);

template <class T>
void ReadValue(std::optional<T> &out, const Json &json, ReadContext &context) {
  if (json.is_null()) {
    out.reset();
    return;
  }
  T value{};
  ReadValue(value, json, context);
  out = std::move(value);
}

template <class T>
void ReadValue(std::vector<T> &out, const Json &json, ReadContext &context) {
  if (!json.is_array()) context.Fail("expected a list");
  std::vector<T> values;
  for (size_t i = 0; i < json.size(); ++i) {
    ReadContext::Step step(context, "[" + std::to_string(i) + "]");
    T value{};
    ReadValue(value, json[i], context);
    values.push_back(std::move(value));
  }
  out = std::move(values);
}

template <class T>
void ReadValue(std::deque<T> &out, const Json &json, ReadContext &context) {
  std::vector<T> values;
  ReadValue(values, json, context);
  out.assign(values.begin(), values.end());
}

// An object whose keys are numbers ("0x03": 5).
template <class K, class V>
void ReadValue(std::map<K, V> &out, const Json &json, ReadContext &context) {
  if (!json.is_object()) context.Fail("expected an object");
  std::map<K, V> values;
  for (const auto &[key, item] : json.items()) {
    ReadContext::Step step(context, key);
    K number{};
    ReadValue(number, Json(key), context);
    ReadValue(values[number], item, context);
  }
  out = std::move(values);
}

// ---- records ----

template <class Record>
void ReadRecord(Record &out, const FieldTable<Record> &table, const Json &json, ReadContext &context) {
  if (!json.is_object()) context.Fail("expected an object");
  for (const auto &[key, item] : json.items()) {
    const FieldRow<Record> *row = nullptr;
    for (const FieldRow<Record> &candidate : table)
      if (candidate.name == key) row = &candidate;
    ReadContext::Step step(context, key);
    if (row == nullptr) {
      std::string known;
      for (const FieldRow<Record> &candidate : table) known += (known.empty() ? "" : ", ") + std::string(candidate.name);
      context.Fail("unknown key (known here: " + known + ")");
    }
    row->read(out, item, context);
  }
}

template <TableRecord T>
void ReadValue(T &out, const Json &json, ReadContext &context) {
  ReadRecord(out, RecordFields<T>::Table(), json, context);
}

// ---- rows ----

// A member read as it stands.
template <class Record, class T>
FieldRow<Record> Field(std::string_view name, T Record::*member) {
  return {name, [member](Record &record, const Json &json, ReadContext &context) {
            ReadValue(record.*member, json, context);
          }};
}

// A member of a member, named at the outer record's level.
template <class Record, class Inner, class T>
FieldRow<Record> Field(std::string_view name, Inner Record::*inner, T Inner::*member) {
  return {name, [inner, member](Record &record, const Json &json, ReadContext &context) {
            ReadValue(record.*inner.*member, json, context);
          }};
}

// A value of type T read from its default and handed to apply(record, value).
template <class T, class Record, class Apply>
FieldRow<Record> Applied(std::string_view name, Apply apply) {
  return {name, [apply](Record &record, const Json &json, ReadContext &context) {
            T value{};
            ReadValue(value, json, context);
            apply(record, value);
          }};
}

}  // namespace simtool
