// Any bytes given to the settings reader: no crash, and whatever it accepts writes out
// and reads back unchanged; normalising twice changes nothing more.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "config/sanitize_settings.h"
#include "config/settings_json.h"
#include "json/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  auto settings = read_settings(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!settings) return 0;
  auto text = json::pretty_text(settings_to_json(*settings));
  if (!text) __builtin_trap();
  auto again = read_settings(*text);
  if (!again || !(*again == *settings)) __builtin_trap();
  const auto once = sanitize_settings(*settings);
  if (!(sanitize_settings(once) == once)) __builtin_trap();
  return 0;
}
