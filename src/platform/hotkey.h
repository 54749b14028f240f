#pragma once
// The shortcut syntax of key bindings: words joined by "+", modifiers first, then one
// key, compared without regard to case ("CommandOrControl+Shift+X", "F9", "Alt+Space").
// Parsing is shared by the command checks and the global-shortcut registration.

#include <cstdint>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace tavrin::platform {

enum class Modifier : std::uint8_t { Shift = 1, Control = 2, Alt = 4, Super = 8 };

// A key of the vocabulary, by its canonical name ("A", "7", "F12", "Space", "Up", ...).
struct HotKey {
  std::uint8_t modifiers = 0;  // Modifier bits
  std::string key;

  bool has(Modifier modifier) const { return (modifiers & static_cast<std::uint8_t>(modifier)) != 0; }
  bool operator==(const HotKey&) const = default;
};

// Fails with a short reason ("unknown key `Foo`").
tl::expected<HotKey, std::string> parse_hotkey(std::string_view combo);

}  // namespace tavrin::platform
