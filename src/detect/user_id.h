#pragma once
// The game platform's user ids. The pages hold them as JavaScript numbers, which carry
// whole numbers exactly only up to 2^53 - 1: a larger id would show and link as another
// account. The platform's ids are far below that, so a larger one is no id at all.

#include <cstdint>

#include "error/app_error.h"
#include "json/document.h"

namespace tavrin {

inline constexpr std::uint64_t max_user_id = (std::uint64_t{1} << 53) - 1;

// A whole number from 0 to `max_user_id`.
Result<std::uint64_t> read_user_id(const json::Node& node);

}  // namespace tavrin
