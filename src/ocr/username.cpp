#include "ocr/username.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "text/ascii_case.h"
#include "text/utf8.h"

namespace tavrin {
namespace {

bool is_ascii_letter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_alnum(char32_t c) { return is_ascii_letter(c) || is_ascii_digit(c); }

constexpr std::u32string_view leading_punctuation = U".,:;!?'\"([{<|";
constexpr std::u32string_view trailing_punctuation = U".,:;!?'\")]}>|";
constexpr std::u32string_view separators = U" -.,~\u2013\u2014";

float clamp_unit(float v) { return std::min(1.0f, std::max(0.0f, v)); }

std::int32_t saturating_end(std::int32_t start, std::uint32_t length) {
  const std::int64_t end = std::int64_t{start} + length;
  return static_cast<std::int32_t>(std::min<std::int64_t>(end, std::numeric_limits<std::int32_t>::max()));
}

Rect union_box(const Rect& a, const Rect& b) {
  const std::int32_t x = std::min(a.x, b.x);
  const std::int32_t y = std::min(a.y, b.y);
  const std::int64_t right = std::max(saturating_end(a.x, a.width), saturating_end(b.x, b.width));
  const std::int64_t bottom = std::max(saturating_end(a.y, a.height), saturating_end(b.y, b.height));
  return {x, y, static_cast<std::uint32_t>(std::max<std::int64_t>(0, right - x)),
          static_cast<std::uint32_t>(std::max<std::int64_t>(0, bottom - y))};
}

float vertical_centre(const Rect& box) { return static_cast<float>(box.y) + 0.5f * static_cast<float>(box.height); }

// Vertical centres within half the taller height.
bool share_a_row(const Rect& a, const Rect& b) {
  const float tallest = static_cast<float>(std::max(a.height, b.height));
  return std::fabs(vertical_centre(a) - vertical_centre(b)) <= 0.5f * tallest;
}

// The detector grows every box by up to 0.9 of its text's height on each side (its
// unclip ratio is 1.8), which is almost a third of the grown box's height: the boxes of
// two parts of one name, split at its underscore, overlap by up to nearly two thirds of
// the taller one's height.
constexpr float largest_overlap = 0.65f;

bool are_neighbours(const Rect& a, const Rect& b) {
  if (!share_a_row(a, b)) return false;
  const float tallest = static_cast<float>(std::max(a.height, b.height));
  const float gap = static_cast<float>(b.x) - static_cast<float>(saturating_end(a.x, a.width));
  return -largest_overlap * tallest <= gap && gap <= 0.9f * tallest;
}

// The lines in rows, top row first, each row from left to right. In top-edge order, a line
// belongs to the row of the line before it when the two share a row, so the parts of one
// name whose tops differ by a pixel (a capital after an underscore) meet whichever of them
// sorts first.
std::vector<std::vector<const OcrLine*>> rows_of(const std::vector<OcrLine>& lines) {
  std::vector<const OcrLine*> order;
  for (const auto& line : lines) order.push_back(&line);
  std::stable_sort(order.begin(), order.end(), [](const OcrLine* a, const OcrLine* b) {
    return a->box.y != b->box.y ? a->box.y < b->box.y : a->box.x < b->box.x;
  });
  std::vector<std::vector<const OcrLine*>> rows;
  for (const OcrLine* line : order) {
    if (!rows.empty() && share_a_row(rows.back().back()->box, line->box)) {
      rows.back().push_back(line);
    } else {
      rows.push_back({line});
    }
  }
  for (auto& row : rows)
    std::stable_sort(row.begin(), row.end(), [](const OcrLine* a, const OcrLine* b) { return a->box.x < b->box.x; });
  return rows;
}

// From the cursor to the nearest point of the box (0 inside it, edges included), over the
// region's diagonal: a long name the cursor rests on is at 0 wherever on it the cursor is.
float cursor_distance(const Rect& box, std::uint32_t width, std::uint32_t height, RegionPoint cursor) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float diagonal = std::max(1.0f, std::sqrt(w * w + h * h));
  const float left = static_cast<float>(box.x);
  const float top = static_cast<float>(box.y);
  const float right = left + static_cast<float>(box.width);
  const float bottom = top + static_cast<float>(box.height);
  const float cx = static_cast<float>(cursor.x);
  const float cy = static_cast<float>(cursor.y);
  const float dx = std::max({left - cx, 0.0f, cx - right});
  const float dy = std::max({top - cy, 0.0f, cy - bottom});
  return std::sqrt(dx * dx + dy * dy) / diagonal;
}

// What a kept candidate was read from.
struct Origin {
  bool joined = false;
  // The lower-cased underscore form it ranks behind, for the glued form of a pair.
  std::string underscore_form;
};

Origin origin_of(const NameEntry& entry) { return {entry.joined, text::ascii_lower(entry.underscore_form)}; }

// The names whose box holds the cursor first: the length term must not let a longer name a
// few pixels away beat a short one the cursor rests on. Then the highest score first,
// stable; on equal scores a joined name before a single line's.
std::vector<Candidate> sorted_by_score(std::vector<Candidate> candidates, const std::vector<Origin>& origins) {
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const bool a_under = candidates[a].centre_distance == 0.0f;
    const bool b_under = candidates[b].centre_distance == 0.0f;
    if (a_under != b_under) return a_under;
    if (candidates[a].score != candidates[b].score) return candidates[a].score > candidates[b].score;
    return origins[a].joined && !origins[b].joined;
  });
  std::vector<Candidate> sorted;
  sorted.reserve(candidates.size());
  for (std::size_t i : order) sorted.push_back(std::move(candidates[i]));
  return sorted;
}

struct GluedPair {
  std::string glued;
  std::string underscored;
};

// A glued form sorted ahead of its underscore form (their scores being equal) moves to
// right behind it. Both names are in ASCII lower case.
void put_glued_forms_behind(std::vector<Candidate>& sorted, const std::vector<GluedPair>& pairs) {
  const auto position_of = [&](const std::string& lower) {
    return std::find_if(sorted.begin(), sorted.end(),
                        [&](const Candidate& c) { return text::equal_ignoring_ascii_case(c.username, lower); });
  };
  for (const GluedPair& pair : pairs) {
    const auto glued = position_of(pair.glued);
    const auto underscored = position_of(pair.underscored);
    if (glued < underscored) std::rotate(glued, glued + 1, underscored + 1);
  }
}

}  // namespace

bool is_valid_username(std::string_view text) {
  if (text.size() < 3 || text.size() > 20) return false;
  if (!std::all_of(text.begin(), text.end(),
                   [](char c) { return is_ascii_alnum(static_cast<unsigned char>(c)) || c == '_'; }))
    return false;
  return text.front() != '_' && text.back() != '_' && std::count(text.begin(), text.end(), '_') <= 1;
}

bool looks_like_username(std::string_view text) {
  return is_valid_username(text) &&
         std::any_of(text.begin(), text.end(), [](char c) { return is_ascii_letter(static_cast<unsigned char>(c)); });
}

ParsedName parse_name(std::string_view line) {
  const std::u32string chars = text::utf8_decode(line, text::Malformed::Replace);
  std::size_t begin = 0;
  std::size_t end = chars.size();
  while (begin < end && text::is_white_space(chars[begin])) ++begin;
  while (end > begin && text::is_white_space(chars[end - 1])) --end;
  std::u32string_view rest = std::u32string_view(chars).substr(begin, end - begin);
  while (!rest.empty() && leading_punctuation.find(rest.front()) != std::u32string_view::npos) rest.remove_prefix(1);
  while (!rest.empty() && trailing_punctuation.find(rest.back()) != std::u32string_view::npos) rest.remove_suffix(1);
  const bool from_mention = !rest.empty() && rest.front() == U'@';
  while (!rest.empty() && rest.front() == U'@') rest.remove_prefix(1);
  return {text::utf8_encode(rest), from_mention};
}

std::vector<std::size_t> separator_positions(const std::u32string& chars) {
  std::vector<std::size_t> positions;
  for (std::size_t p = 1; p + 1 < chars.size(); ++p) {
    if (separators.find(chars[p]) != std::u32string_view::npos) positions.push_back(p);
  }
  return positions;
}

std::string replace_with_underscore(std::u32string chars, std::size_t position) {
  chars[position] = U'_';
  return text::utf8_encode(chars);
}

std::vector<NameEntry> join_adjacent_lines(const std::vector<OcrLine>& lines) {
  std::vector<NameEntry> joined;
  if (lines.size() < 2) return joined;
  for (const auto& row : rows_of(lines)) {
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      const OcrLine& a = *row[i];
      const OcrLine& b = *row[i + 1];
      if (!are_neighbours(a.box, b.box)) continue;
      const ParsedName first = parse_name(a.text);
      const ParsedName second = parse_name(b.text);
      const std::string raw = a.text + " " + b.text;
      const Rect box = union_box(a.box, b.box);
      std::string underscored = first.name + "_" + second.name;
      joined.push_back({underscored, raw, box, first.from_mention, true, {}});
      joined.push_back({first.name + second.name, raw, box, first.from_mention, true, std::move(underscored)});
    }
  }
  return joined;
}

std::vector<NameEntry> name_entries(const std::vector<OcrLine>& lines) {
  std::vector<NameEntry> entries;
  for (const auto& line : lines) {
    const ParsedName parsed = parse_name(line.text);
    const std::u32string chars = text::utf8_decode(parsed.name, text::Malformed::Replace);
    const auto positions = separator_positions(chars);
    if (positions.size() == 1) {
      const std::size_t p = positions.front();
      if (is_ascii_alnum(chars[p - 1]) && is_ascii_alnum(chars[p + 1])) {
        std::string repaired = replace_with_underscore(chars, p);
        if (looks_like_username(repaired))
          entries.push_back({std::move(repaired), line.text, line.box, parsed.from_mention, false, {}});
      }
    }
    entries.push_back({parsed.name, line.text, line.box, parsed.from_mention, false, {}});
  }
  for (auto& entry : join_adjacent_lines(lines)) entries.push_back(std::move(entry));
  return entries;
}

bool keep_better_candidate(Candidate& held, Candidate challenger) {
  const bool better = challenger.from_mention != held.from_mention ? challenger.from_mention
                                                                   : challenger.centre_distance < held.centre_distance;
  if (better) held = std::move(challenger);
  return better;
}

float candidate_score(std::string_view username, float centre_distance, bool from_mention) {
  const float nearness = clamp_unit(1.0f + (-1.6f) * centre_distance);
  const float distance_term = 0.66f * nearness;
  const float mention_term = from_mention ? 0.18f : 0.0f;
  const float partial = mention_term + distance_term;
  const auto n = static_cast<long>(text::utf8_decode(username, text::Malformed::Replace).size());
  const bool has_letter = std::any_of(username.begin(), username.end(),
                                      [](char c) { return is_ascii_letter(static_cast<unsigned char>(c)); });
  const bool has_digit_or_underscore = std::any_of(username.begin(), username.end(), [](char c) {
    return c == '_' || is_ascii_digit(static_cast<unsigned char>(c));
  });
  const float bonus = has_letter && has_digit_or_underscore ? 0.15f : 0.0f;
  const float length_quality = clamp_unit(0.85f * (1.0f + static_cast<float>(std::labs(n - 11)) / (-17.0f)) + bonus);
  const float length_term = 0.16f * length_quality;
  return clamp_unit(partial + length_term);
}

std::vector<Candidate> collect_candidates(const std::vector<NameEntry>& entries, std::uint32_t region_width,
                                          std::uint32_t region_height, RegionPoint cursor) {
  std::vector<Candidate> kept;
  std::vector<Origin> origins;
  std::unordered_map<std::string, std::size_t> index_by_name;
  for (const auto& entry : entries) {
    if (!looks_like_username(entry.username)) continue;
    Candidate candidate{entry.username,     entry.raw,
                        entry.bbox,         cursor_distance(entry.bbox, region_width, region_height, cursor),
                        entry.from_mention, 0.0f};
    auto [slot, inserted] = index_by_name.try_emplace(text::ascii_lower(entry.username), kept.size());
    if (inserted) {
      kept.push_back(std::move(candidate));
      origins.push_back(origin_of(entry));
    } else if (keep_better_candidate(kept[slot->second], std::move(candidate))) {
      origins[slot->second] = origin_of(entry);
    }
  }
  for (auto& candidate : kept)
    candidate.score = candidate_score(candidate.username, candidate.centre_distance, candidate.from_mention);

  std::vector<GluedPair> pairs;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (origins[i].underscore_form.empty()) continue;
    const auto underscored = index_by_name.find(origins[i].underscore_form);
    if (underscored == index_by_name.end()) continue;
    Candidate& underscore_form = kept[underscored->second];
    underscore_form.score = std::max(underscore_form.score, kept[i].score);
    pairs.push_back({text::ascii_lower(kept[i].username), origins[i].underscore_form});
  }
  std::vector<Candidate> sorted = sorted_by_score(std::move(kept), origins);
  put_glued_forms_behind(sorted, pairs);
  return sorted;
}

}  // namespace tavrin
