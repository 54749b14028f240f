/*
 * Validates ids, shortcuts and sizes, turning bad input into runtime errors before it is used.
 */
#include "commands/checks.h"

#include <algorithm>
#include <cmath>

namespace tavrin::commands {
namespace {

// Shared by ids and shortcuts; 64 bytes pass, 65 fail.
constexpr std::size_t max_text_bytes = 64;

bool is_id_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The range starts just after the blank (0x20) and stops before DEL (0x7F).
bool is_combo_byte(unsigned char c) { return c >= 0x21 && c <= 0x7E; }

}  // namespace

Result<void> check_id(std::string_view id) {
  // all_of is true for an empty range, so emptiness needs its own test.
  bool valid = !id.empty() && id.size() <= max_text_bytes &&
               std::all_of(id.begin(), id.end(), [](char c) { return is_id_byte(static_cast<unsigned char>(c)); });
  if (!valid) return fail(AppError::runtime("that id is not valid"));
  return {};
}

Result<platform::HotKey> parse_combo(std::string_view combo) {
  bool bytes_ok =
      !combo.empty() && combo.size() <= max_text_bytes &&
      std::all_of(combo.begin(), combo.end(), [](char c) { return is_combo_byte(static_cast<unsigned char>(c)); });
  if (!bytes_ok) return fail(AppError::runtime("that shortcut is not valid"));
  auto hotkey = platform::parse_hotkey(combo);
  if (!hotkey) return fail(AppError::runtime("that shortcut is not valid"));
  return *hotkey;
}

Result<double> check_size(double height) {
  // Rejects NaN and both infinities. Zero and negative heights pass unchanged, so callers handle
  // the range.
  if (!std::isfinite(height)) return fail(AppError::runtime("that size is not a number"));
  return height;
}

}  // namespace tavrin::commands
