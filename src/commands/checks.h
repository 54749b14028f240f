#pragma once
// Checks that command bodies apply to their arguments after reading them. A failure is
// a Runtime error: the page sees the generic message, the log the check's own text.

#include <string_view>

#include "error/app_error.h"
#include "platform/hotkey.h"

namespace tavrin::commands {

// Identifiers of key bindings and history entries: 1 to 64 bytes of ASCII letters,
// digits, "-" and "_". Else "that id is not valid".
Result<void> check_id(std::string_view id);

// A key combination: 1 to 64 bytes, each printable ASCII without blanks, that parses as
// a shortcut. Else "that shortcut is not valid".
Result<platform::HotKey> parse_combo(std::string_view combo);

// A window height in logical pixels; else "that size is not a number".
Result<double> check_size(double height);

}  // namespace tavrin::commands
