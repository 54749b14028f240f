#pragma once
// Brings any settings value into the shape the rest of the system relies on: bounded
// volume and dismiss delay, the fixed capture region, and only well-formed custom
// alerts (at most 25, first of each id wins). Pure: no I/O, no locks, no logging.

#include "config/settings.h"

namespace tavrin {

inline constexpr std::size_t max_custom_alerts = 25;

Settings sanitize_settings(Settings settings);

}  // namespace tavrin
