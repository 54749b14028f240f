/*
 * Turns a shortcut such as "Ctrl+Shift+X" into modifier bits and one canonical key name.
 * parse_hotkey cuts the text at each "+", puts the word in capitals, and tries it first as a
 * modifier, then as a key. The lookup helpers compare against capitals, so they depend on upper()
 * having run first. Different spellings of one key end in the same name, which lets two HotKey
 * values be compared directly.
 */
#include "platform/hotkey.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace tavrin::platform {
namespace {

std::string upper(std::string_view word) {
  std::string out(word);
  // toupper is undefined for negative values, which a plain char may hold for bytes above 127;
  // hence the cast to unsigned char.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::optional<Modifier> modifier_named(const std::string& word) {
  if (word == "SHIFT") return Modifier::Shift;
  if (word == "CONTROL" || word == "CTRL") return Modifier::Control;
  if (word == "ALT" || word == "OPTION") return Modifier::Alt;
  if (word == "SUPER" || word == "COMMAND" || word == "CMD") return Modifier::Super;
  // "Command or Control" means Control on this system.
  if (word == "COMMANDORCONTROL" || word == "COMMANDORCTRL" || word == "CMDORCTRL" || word == "CMDORCONTROL") {
    return Modifier::Control;
  }
  return std::nullopt;
}

struct KeyName {
  std::string_view word;  // as written, in capitals
  std::string_view canonical;
};

// Several words may share a canonical name: "Esc" and "Escape" both give "Escape", so they make
// equal hot keys. A new row needs the array size raised with it, or the table does not compile.
constexpr std::array<KeyName, 46> named_keys{{
    {"SPACE", "Space"},
    {"UP", "Up"},
    {"DOWN", "Down"},
    {"LEFT", "Left"},
    {"RIGHT", "Right"},
    {"ARROWUP", "Up"},
    {"ARROWDOWN", "Down"},
    {"ARROWLEFT", "Left"},
    {"ARROWRIGHT", "Right"},
    {"ESCAPE", "Escape"},
    {"ESC", "Escape"},
    {"ENTER", "Enter"},
    {"RETURN", "Enter"},
    {"TAB", "Tab"},
    {"BACKSPACE", "Backspace"},
    {"DELETE", "Delete"},
    {"DEL", "Delete"},
    {"INSERT", "Insert"},
    {"HOME", "Home"},
    {"END", "End"},
    {"PAGEUP", "PageUp"},
    {"PAGEDOWN", "PageDown"},
    {"MINUS", "Minus"},
    {"EQUAL", "Equal"},
    {"COMMA", "Comma"},
    {"PERIOD", "Period"},
    {"SLASH", "Slash"},
    {"BACKSLASH", "Backslash"},
    {"SEMICOLON", "Semicolon"},
    {"QUOTE", "Quote"},
    {"BACKQUOTE", "Backquote"},
    {"BRACKETLEFT", "BracketLeft"},
    {"BRACKETRIGHT", "BracketRight"},
    {"PRINTSCREEN", "PrintScreen"},
    {"NUMPAD0", "Numpad0"},
    {"NUMPAD1", "Numpad1"},
    {"NUMPAD2", "Numpad2"},
    {"NUMPAD3", "Numpad3"},
    {"NUMPAD4", "Numpad4"},
    {"NUMPAD5", "Numpad5"},
    {"NUMPAD6", "Numpad6"},
    {"NUMPAD7", "Numpad7"},
    {"NUMPAD8", "Numpad8"},
    {"NUMPAD9", "Numpad9"},
    {"PAUSE", "Pause"},
    {"SCROLLLOCK", "ScrollLock"},
}};

// Expects capitals and returns the canonical name, or nothing for an unknown word. Single letters
// and digits are their own names; the function keys are worked out by number, and the rest come
// from the table.
std::optional<std::string> key_named(const std::string& word) {
  if (word.size() == 1 &&
      (std::isupper(static_cast<unsigned char>(word[0])) || std::isdigit(static_cast<unsigned char>(word[0])))) {
    return word;
  }
  // "KeyA" and "Digit7", as browsers name them.
  if (word.size() == 4 && word.starts_with("KEY") && std::isupper(static_cast<unsigned char>(word[3])))
    return word.substr(3);
  if (word.size() == 6 && word.starts_with("DIGIT") && std::isdigit(static_cast<unsigned char>(word[5])))
    return word.substr(5);
  // A lone "F" has already been taken as the letter. A leading zero is refused, so "F01" is not a
  // second spelling of "F1", and with two digits at most stoi cannot overflow.
  if (word.size() >= 2 && word.size() <= 3 && word[0] == 'F' &&
      std::all_of(word.begin() + 1, word.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
      word[1] != '0') {
    int number = std::stoi(word.substr(1));
    // "F24" passes and "F25" is unknown.
    if (number >= 1 && number <= 24) return "F" + std::to_string(number);
    return std::nullopt;
  }
  for (const auto& named : named_keys) {
    if (named.word == word) return std::string(named.canonical);
  }
  return std::nullopt;
}

}  // namespace

tl::expected<HotKey, std::string> parse_hotkey(std::string_view combo) {
  HotKey hotkey;
  std::optional<std::string> key;
  std::size_t start = 0;
  for (;;) {
    std::size_t plus = combo.find('+', start);
    std::string_view word = combo.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start);
    // Catches an empty text, a doubled "+" and a "+" at either end: for "A+" the search resumes at
    // the end of the text and finds an empty word.
    if (word.empty()) return tl::unexpected(std::string("empty word in the shortcut"));
    // The key must come last, so "A+Shift" and "A+B" both fail here, before the second word is
    // looked up.
    if (key) return tl::unexpected("nothing may follow the key `" + *key + "`");
    std::string up = upper(word);
    if (auto modifier = modifier_named(up)) {
      // Bits are merged, so naming a modifier twice changes nothing. "CommandOrControl+Shift+X"
      // gives 2 | 1 = 3 with the key "X".
      hotkey.modifiers |= static_cast<std::uint8_t>(*modifier);
    } else if (auto named = key_named(up)) {
      key = std::move(named);
    } else {
      return tl::unexpected("unknown key `" + std::string(word) + "`");
    }
    if (plus == std::string_view::npos) break;
    start = plus + 1;
  }
  // Reached without a key when all the words were modifiers, as in "Ctrl+Shift".
  if (!key) return tl::unexpected(std::string("the shortcut names no key"));
  hotkey.key = std::move(*key);
  return hotkey;
}

}  // namespace tavrin::platform
