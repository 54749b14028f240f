#pragma once
// The one error type of the native side. Each kind has a log text, a stable
// code the pages match on, and a short message for the user; the payload text reaches
// only the log.

#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <type_traits>
#include <utility>

namespace tavrin {

enum class ErrorKind {
  NoDisplay,
  EmptyRegion,
  Capture,
  Recognition,
  NoUsername,
  ModelMissing,
  UpdateRejected,
  Runtime,
};

class [[nodiscard]] AppError {
 public:
  static AppError no_display() { return AppError(ErrorKind::NoDisplay, {}); }
  static AppError empty_region() { return AppError(ErrorKind::EmptyRegion, {}); }
  static AppError capture(std::string text) { return AppError(ErrorKind::Capture, std::move(text)); }
  static AppError recognition(std::string text) { return AppError(ErrorKind::Recognition, std::move(text)); }
  static AppError no_username() { return AppError(ErrorKind::NoUsername, {}); }
  static AppError model_missing(std::string text) { return AppError(ErrorKind::ModelMissing, std::move(text)); }
  static AppError update_rejected(std::string text) { return AppError(ErrorKind::UpdateRejected, std::move(text)); }
  static AppError runtime(std::string text) { return AppError(ErrorKind::Runtime, std::move(text)); }

  ErrorKind kind() const { return kind_; }
  // Empty for the kinds that carry no text.
  const std::string& payload() const { return payload_; }

  // The log text: "screen capture failed: <payload>" and the like.
  std::string log_text() const;
  // "E_DISPLAY", "E_RUNTIME", ...
  std::string_view code() const;
  std::string_view user_message() const;
  // The kind's name, with the payload quoted and escaped for kinds that carry one:
  // Runtime("disk \"full\"").
  std::string kind_text() const;

  // The rejection text a failed command hands to the page: "<user message> (<code>)".
  // Logs one WARN line under jix_lumiro_lib::error with the log text and the code.
  std::string to_page_error() &&;

  bool operator==(const AppError&) const = default;

 private:
  AppError(ErrorKind kind, std::string payload) : kind_(kind), payload_(std::move(payload)) {}

  ErrorKind kind_;
  std::string payload_;
};

// What a fallible function returns. A class rather than an alias of tl::expected so that
// it can be [[nodiscard]]: a result dropped without a look does not compile.
template <class T>
class [[nodiscard]] Result : public tl::expected<T, AppError> {
  using Base = tl::expected<T, AppError>;

 public:
  using Base::Base;
  using Base::operator=;
  Result() = default;
  // What tl::expected's own combinators (map, map_error) give back.
  Result(Base base) : Base(std::move(base)) {}

  // tl::expected's mixed comparisons would take a Result on the right as a plain value.
  friend bool operator==(const Result& a, const Result& b) {
    return static_cast<const Base&>(a) == static_cast<const Base&>(b);
  }
};

// Shorthand for the failing branch of a Result: `return fail(AppError::runtime("..."));`
inline tl::unexpected<AppError> fail(AppError error) { return tl::unexpected<AppError>(std::move(error)); }

}  // namespace tavrin

// and_then takes only functions that return an expected; a Result is one.
namespace tl::detail {
template <class T>
struct is_expected_impl<tavrin::Result<T>> : std::true_type {};
}  // namespace tl::detail
