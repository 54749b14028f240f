// Recognised text is outside input: any bytes, any boxes. Name parsing, candidate scoring
// and roster matching must neither crash nor break their own promises on it.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ocr/roster.h"
#include "ocr/username.h"

namespace {

std::int32_t take_i32(const std::uint8_t*& data, std::size_t& size) {
  std::int32_t value = 0;
  for (int i = 0; i < 4 && size > 0; ++i, ++data, --size) value = (value << 8) | *data;
  return value;
}

// A line as the recogniser gives it: its words are its runs of name characters, in the
// line's box. A first byte below 32 marks it as read across two boxes; a "~" is a place in a
// word where a break was likely, which gives the word its runs.
tavrin::OcrLine line_with_words(std::string text, tavrin::Rect box) {
  tavrin::OcrLine line{std::move(text), box, {}, false};
  if (!line.text.empty() && static_cast<unsigned char>(line.text[0]) < 32) line.spans_two_boxes = true;
  tavrin::OcrWord word{{}, box, {}, {}};
  std::string run;
  const auto close_run = [&] {
    if (!run.empty()) word.parts.push_back({run, box, {}, {}});
    run.clear();
  };
  const auto close = [&] {
    close_run();
    if (word.parts.size() < 2) word.parts.clear();
    if (!word.text.empty()) line.words.push_back(word);
    word = {{}, box, {}, {}};
  };
  for (char c : line.text) {
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@') {
      word.text += c;
      run += c;
    } else if (c == '~' && !word.text.empty()) {
      close_run();
    } else {
      close();
    }
  }
  close();
  return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin;
  const std::uint32_t width = static_cast<std::uint32_t>(take_i32(data, size)) % 4000;
  const std::uint32_t height = static_cast<std::uint32_t>(take_i32(data, size)) % 4000;
  const RegionPoint cursor{take_i32(data, size), take_i32(data, size)};

  // Lines separated by '\n'; each line's first 16 bytes are its box. Lines after a '\0'
  // form the roster.
  std::vector<OcrLine> lines;
  std::vector<std::string> roster;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find('\0');
  std::size_t start = 0;
  const std::string lines_text = text.substr(0, split);
  while (start <= lines_text.size() && lines.size() < 16) {
    std::size_t end = lines_text.find('\n', start);
    if (end == std::string::npos) end = lines_text.size();
    std::string line = lines_text.substr(start, end - start);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
    std::size_t left = std::min<std::size_t>(line.size(), 16);
    const std::size_t used = left;
    Rect box{take_i32(bytes, left), take_i32(bytes, left), static_cast<std::uint32_t>(take_i32(bytes, left)),
             static_cast<std::uint32_t>(take_i32(bytes, left))};
    lines.push_back(line_with_words(line.substr(used), box));
    start = end + 1;
  }
  if (split != std::string::npos) {
    std::size_t at = split + 1;
    while (at < text.size() && roster.size() < 8) {
      std::size_t end = text.find('\0', at);
      if (end == std::string::npos) end = text.size();
      roster.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }

  std::vector<Candidate> candidates = collect_candidates(name_entries(lines), width, height, cursor);
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const Candidate& c = candidates[i];
    if (!looks_like_username(c.username)) std::abort();
    if (!(c.score >= 0.0f && c.score <= 1.0f)) std::abort();
    if (i == 0) continue;
    // Names whose box holds the cursor come first (ordered by what they were read as, then
    // by score); the others by score.
    const Candidate& previous = candidates[i - 1];
    const bool previous_under = previous.centre_distance == 0.0f;
    const bool under = c.centre_distance == 0.0f;
    if (under && !previous_under) std::abort();
    if (!under && !previous_under && previous.score < c.score) std::abort();
  }
  const std::size_t before = candidates.size();
  apply_roster(candidates, roster);
  if (candidates.size() > before) std::abort();
  for (const auto& name : roster) {
    for (const auto& line : lines) (void)roster_match_rank(line.text, name);
  }
  return 0;
}
