#pragma once

#include <cstdint>

namespace tavrin::detect {

// What the platform's directory said about the name a capture reports.
enum class LookupOutcome : std::uint8_t {
  // Verification is off: nothing was asked.
  Off,
  // The name resolved to an account.
  Found,
  // The directory answered and no account has the name.
  NoAccount,
  // The directory could not be reached (or gave no answer that could be read).
  Unreachable,
};

}  // namespace tavrin::detect
