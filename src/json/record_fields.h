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

}  // namespace tavrin::json
