/*
 * Each overload of variant_name turns an enumeration value into its JSON name by using the value
 * as an index into the array for that enumeration. The arrays rely on enumerators numbered from
 * zero without gaps, so reordering or inserting one means making the same change here, or later
 * values take a neighbour's name.
 */
#pragma once
// The JSON names of the enumerations, in variant order (matched exactly, case counting).

#include <array>
#include <string_view>

#include "config/keybinds.h"
#include "config/settings.h"

namespace tavrin {

inline constexpr std::array<std::string_view, 7> overlay_position_names = {
    "center", "topCenter", "bottomCenter", "topLeft", "topRight", "bottomLeft", "bottomRight"};
inline constexpr std::array<std::string_view, 3> auto_shift_names = {"off", "ask", "automatic"};
inline constexpr std::array<std::string_view, 2> alert_kind_names = {"punishment", "join"};
inline constexpr std::array<std::string_view, 3> platform_names = {"any", "windows", "macos"};
inline constexpr std::array<std::string_view, 3> global_action_names = {"closeOverlay", "copyUsername", "copyRawText"};

// at() checks the index: 3 gives "topLeft", while 7 or more throws std::out_of_range instead of
// reading past the array.
inline std::string_view variant_name(OverlayPosition v) {
  return overlay_position_names.at(static_cast<std::size_t>(v));
}
inline std::string_view variant_name(AutoShift v) { return auto_shift_names.at(static_cast<std::size_t>(v)); }
inline std::string_view variant_name(AlertKind v) { return alert_kind_names.at(static_cast<std::size_t>(v)); }
inline std::string_view variant_name(Platform v) { return platform_names.at(static_cast<std::size_t>(v)); }
inline std::string_view variant_name(GlobalAction v) { return global_action_names.at(static_cast<std::size_t>(v)); }

}  // namespace tavrin
