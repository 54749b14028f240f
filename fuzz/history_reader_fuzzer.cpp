// Any bytes given to the history reader: no crash, and the entries it keeps write out
// (scores included) and read back unchanged, with nothing left out.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "history/history_json.h"
#include "json/json_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  auto archive = read_history_archive(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!archive) return 0;
  if ((archive->dropped == 0) != !archive->first_drop_reason) __builtin_trap();
  auto text = json::pretty_text(history_archive_to_json(archive->entries));
  if (!text) __builtin_trap();
  auto again = read_history_archive(*text);
  if (!again || again->dropped != 0 || !(again->entries == archive->entries)) __builtin_trap();
  return 0;
}
