// Any bytes given to the key-binding reader: no crash, and whatever it accepts writes
// out and reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/keybinds_json.h"
#include "json/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  auto keybinds = read_keybinds(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!keybinds) return 0;
  auto text = json::compact_text(keybinds_to_json(*keybinds));
  if (!text) __builtin_trap();
  auto again = read_keybinds(*text);
  if (!again || !(*again == *keybinds)) __builtin_trap();
  return 0;
}
