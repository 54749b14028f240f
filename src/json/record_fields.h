#pragma once
// Reads one record (a struct with named fields) from a parsed document. A record is an
// object whose keys name its fields (unknown keys are skipped, a key given twice fails)
// or an array of its field values in field order. The first failure is kept and every
// later call does nothing, so a reader lists its fields and returns `finish(value)`:
//
//   RecordFields fields(node, "CaptureSettings", capture_keys);
//   fields.required(0, out.width, read_u32);
//   fields.optional(2, out.display_id, nullable_u32);
//   return fields.finish(std::move(out));
//
// `read_record` does the same from a list of fields that name their key and member:
//
//   return read_record(node, "CaptureSettings", CaptureSettings{},
//                      required_field("width", &CaptureSettings::width, read_u32),
//                      optional_field("displayId", &CaptureSettings::display_id, nullable(read_u32)));

#include <array>
#include <concepts>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "error/app_error.h"
#include "json/document.h"

namespace tavrin::json {

// Which keys of an object fail when given twice: any key, or only the record's own.
enum class DuplicateKeys { AnyRefused, KnownRefused };

class RecordFields {
 public:
  RecordFields(const Node& node, std::string_view record, std::span<const std::string_view> keys,
               DuplicateKeys duplicates = DuplicateKeys::AnyRefused);

  // A field that must be present. When it is missing, the read fails with
  // "missing field `key`" (object) or "invalid length" (array).
  template <class T, class Read>
  void required(std::size_t index, T& out, Read&& read) {
    const Node* value = field(index);
    if (!value) {
      note_missing(index);
      return;
    }
    take(out, read(*value));
  }

  // A field that keeps the value already in `out` when it is missing.
  template <class T, class Read>
  void optional(std::size_t index, T& out, Read&& read) {
    if (const Node* value = field(index)) take(out, read(*value));
  }

  template <class T>
  Result<T> finish(T value) {
    if (error_) return fail(std::move(*error_));
    if (missing_) return fail(std::move(*missing_));
    return value;
  }

  bool failed() const { return error_.has_value(); }

 private:
  const Node* field(std::size_t index) const;
  void note_missing(std::size_t index);
  void check_duplicates(DuplicateKeys duplicates);
  bool is_known(std::string_view key) const;

  template <class T, class V>
  void take(T& out, V&& value) {
    if (error_) return;
    if (value) {
      out = std::move(*value);
    } else {
      error_ = std::move(value.error());
    }
  }

  const Node& node_;
  std::string_view record_;
  std::span<const std::string_view> keys_;
  // For an object: the member value of each key, or null.
  std::vector<const Node*> by_key_;
  std::optional<AppError> error_;
  // Reported only when nothing else failed, as the whole record has to be seen first.
  std::optional<AppError> missing_;
};

enum class Presence { Required, Optional };

// One field of `Record` for read_record: its key, the member it fills and its reader. A
// missing optional field keeps what the member already holds.
template <class Record, class T, class Read>
struct RecordField {
  std::string_view key;
  T Record::*member;
  Read read;
  Presence presence;

  void read_into(RecordFields& fields, std::size_t index, Record& out) const {
    if (presence == Presence::Required) {
      fields.required(index, out.*member, read);
    } else {
      fields.optional(index, out.*member, read);
    }
  }
};

template <class Record, class T, class Read>
RecordField<Record, T, Read> required_field(std::string_view key, T Record::*member, Read read) {
  return {key, member, std::move(read), Presence::Required};
}

template <class Record, class T, class Read>
RecordField<Record, T, Read> optional_field(std::string_view key, T Record::*member, Read read) {
  return {key, member, std::move(read), Presence::Optional};
}

// Reads `fields` in their order into `out`, which holds the values of missing optional fields.
template <class Record, class... Fields>
Result<Record> read_record(const Node& node, std::string_view record, DuplicateKeys duplicates, Record out,
                           const Fields&... fields) {
  const std::array<std::string_view, sizeof...(Fields)> keys{fields.key...};
  RecordFields reader(node, record, keys, duplicates);
  std::size_t index = 0;
  (fields.read_into(reader, index++, out), ...);
  return reader.finish(std::move(out));
}

template <class Record, class... Fields>
requires(!std::same_as<Record, DuplicateKeys>) Result<Record> read_record(const Node& node, std::string_view record,
                                                                          Record out, const Fields&... fields) {
  return read_record(node, record, DuplicateKeys::AnyRefused, std::move(out), fields...);
}

}  // namespace tavrin::json
