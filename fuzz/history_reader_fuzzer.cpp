// Any bytes given to the history reader: no crash, and whatever it accepts writes out
// (scores included) and reads back unchanged.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "history/history_json.h"
#include "json/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  auto entries = read_history_archive(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!entries) return 0;
  auto text = json::pretty_text(history_archive_to_json(*entries));
  if (!text) __builtin_trap();
  auto again = read_history_archive(*text);
  if (!again || !(*again == *entries)) __builtin_trap();
  return 0;
}
