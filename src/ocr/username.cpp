#include "ocr/username.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#include "ocr/line_geometry.h"
#include "ocr/stand_in.h"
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

// How far above or below the box the cursor is, in pixels; 0 level with it.
float rows_between(const Rect& box, RegionPoint cursor) {
  const float top = static_cast<float>(box.y);
  const float bottom = top + static_cast<float>(box.height);
  const float cy = static_cast<float>(cursor.y);
  return std::max({top - cy, 0.0f, cy - bottom});
}

// From the cursor to the nearest point of the box (0 inside it, edges included), over the
// region's diagonal: a long name the cursor rests on is at 0 wherever on it the cursor is.
float cursor_distance(const Rect& box, std::uint32_t width, std::uint32_t height, RegionPoint cursor) {
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  const float diagonal = std::max(1.0f, std::sqrt(w * w + h * h));
  const float left = static_cast<float>(box.x);
  const float right = left + static_cast<float>(box.width);
  const float cx = static_cast<float>(cursor.x);
  const float dx = std::max({left - cx, 0.0f, cx - right});
  const float dy = rows_between(box, cursor);
  return std::sqrt(dx * dx + dy * dy) / diagonal;
}

// A word of a name's length that the cursor rests on but that breaks the name rule (cut by
// the region, or misread): it is still the text pointed at, and no other line may stand in
// for it. Shorter words are marks and stray glyphs.
bool is_pointed_word_that_is_no_name(const NameEntry& entry, std::uint32_t width, std::uint32_t height,
                                     RegionPoint cursor) {
  if (entry.kind == EntryKind::Join || entry.username.size() < 3) return false;
  return cursor_distance(entry.bbox, width, height, cursor) == 0.0f;
}

// What a kept candidate was read from.
struct Origin {
  EntryKind kind = EntryKind::Word;
  // The lower-cased underscore form it ranks behind, for the glued form of a pair.
  std::string underscore_form;
  // Some line also read it as one word, whichever reading it keeps.
  bool read_as_one_word = false;
};

Origin origin_of(const NameEntry& entry) {
  return {entry.kind, text::ascii_lower(entry.underscore_form), entry.kind != EntryKind::Join};
}

// The names whose box holds the cursor first: the length term must not let a longer name a
// few pixels away beat a short one the cursor rests on, and among them what was read as one
// word before a join of two (a name beside a tag or a verb is still that name). Then the
// highest score first, stable; on equal scores a joined name before a single line's.
std::vector<Candidate> sorted_by_score(std::vector<Candidate> candidates, const std::vector<Origin>& origins) {
  std::vector<std::size_t> order(candidates.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const bool a_under = candidates[a].centre_distance == 0.0f;
    const bool b_under = candidates[b].centre_distance == 0.0f;
    if (a_under != b_under) return a_under;
    if (a_under && origins[a].kind != origins[b].kind) return origins[a].kind < origins[b].kind;
    if (candidates[a].score != candidates[b].score) return candidates[a].score > candidates[b].score;
    return origins[a].kind == EntryKind::Join && origins[b].kind != EntryKind::Join;
  });
  std::vector<Candidate> sorted;
  sorted.reserve(candidates.size());
  for (std::size_t i : order) sorted.push_back(std::move(candidates[i]));
  return sorted;
}

// A join as near the cursor as one of its own words (the cursor a pixel before the first
// letter of "Eli tasedbolt") ranks right behind that word, as it would with the cursor on it;
// so does a join one of whose words the cursor all but touches, well nearer it than the
// other: on the last glyph of "Cobalt95 tased", a pixel past where the recogniser's steps end
// the word. With the cursor in the gap between the two, the join is what it points at.
void put_joins_behind_their_words(std::vector<Candidate>& kept, const std::vector<Origin>& origins,
                                  std::uint32_t region_width, std::uint32_t region_height) {
  const auto pixels = [&](const Candidate& c) { return pixels_from_cursor(c, region_width, region_height); };
  for (std::size_t j = 0; j < kept.size(); ++j) {
    if (origins[j].kind != EntryKind::Join || origins[j].read_as_one_word) continue;
    std::vector<std::size_t> own_words;
    for (std::size_t i = 0; i < kept.size(); ++i)
      if (origins[i].kind != EntryKind::Join && holds(kept[j].bbox, kept[i].bbox)) own_words.push_back(i);
    for (std::size_t i : own_words) {
      const float touching = std::max(1.5f, static_cast<float>(kept[i].bbox.height) / 8.0f);
      const bool well_nearer_than_the_rest = std::all_of(own_words.begin(), own_words.end(), [&](std::size_t k) {
        return k == i || pixels(kept[k]) - pixels(kept[i]) >= touching;
      });
      const bool as_near = std::abs(pixels(kept[i]) - pixels(kept[j])) < 1.0f ||
                           (pixels(kept[i]) <= touching && well_nearer_than_the_rest);
      if (!as_near) continue;
      kept[j].centre_distance = std::max(kept[j].centre_distance, kept[i].centre_distance);
      kept[j].rows_from_cursor = std::max(kept[j].rows_from_cursor, kept[i].rows_from_cursor);
      if (kept[j].score >= kept[i].score)
        kept[j].score = std::nextafter(kept[i].score, -std::numeric_limits<float>::infinity());
    }
  }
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
    // A box that holds the cursor stays ahead of one that does not.
    const bool same_side = glued != sorted.end() && underscored != sorted.end() &&
                           (glued->centre_distance == 0.0f) == (underscored->centre_distance == 0.0f);
    if (glued < underscored && same_side) std::rotate(glued, glued + 1, underscored + 1);
  }
}

// One place read twice, once with an underscore and once without ("Sprocket_55" in the box of
// the name, "Sprocket55" across it and the avatar beside it): a thin stroke is lost in a
// coarser crop far more often than one is made up, so the underscore form goes first, with the
// better of the two scores. Only where the cursor is in both boxes or in neither: a box that
// holds it still ranks first.
void add_underscores_lost_in_another_reading(std::vector<Candidate>& kept, std::vector<GluedPair>& pairs) {
  std::unordered_map<std::string, std::size_t> by_name;
  for (std::size_t i = 0; i < kept.size(); ++i) by_name.emplace(text::ascii_lower(kept[i].username), i);
  for (Candidate& c : kept) {
    std::string glued = text::ascii_lower(c.username);
    if (std::erase(glued, '_') == 0) continue;
    const auto other = by_name.find(glued);
    if (other == by_name.end()) continue;
    const Candidate& without = kept[other->second];
    const bool same_side_of_the_cursor = (without.centre_distance == 0.0f) == (c.centre_distance == 0.0f);
    if (!overlaps(without.bbox, c.bbox) || !same_side_of_the_cursor) continue;
    c.score = std::max(c.score, without.score);
    pairs.push_back({std::move(glued), text::ascii_lower(c.username)});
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

namespace {

// What a line holds past the word at its edge lets a join go on: nothing, or one separator
// an underscore is misread as ("ViperLemur." beside "3"). A blank, a colon or a bar ends the
// text there.
bool may_continue_across(std::string_view beyond_the_word) {
  if (beyond_the_word.empty()) return true;
  const std::u32string chars = text::utf8_decode(beyond_the_word, text::Malformed::Replace);
  return chars.size() == 1 && !text::is_white_space(chars[0]) && separators.find(chars[0]) != std::u32string_view::npos;
}

}  // namespace

std::vector<NameEntry> join_adjacent_lines(const std::vector<OcrLine>& lines) {
  std::vector<NameEntry> joined;
  if (lines.size() < 2) return joined;
  for (const auto& row : rows_of(lines)) {
    for (std::size_t i = 0; i + 1 < row.size(); ++i) {
      const OcrLine& a = *row[i];
      const OcrLine& b = *row[i + 1];
      if (!are_row_neighbours(a.box, b.box, 0.9f) || a.words.empty() || b.words.empty()) continue;
      const OcrWord& left = a.words.back();
      const OcrWord& right = b.words.front();
      if (!may_continue_across(a.text.substr(a.text.rfind(left.text) + left.text.size())) ||
          !may_continue_across(b.text.substr(0, b.text.find(right.text))))
        continue;
      // One or two glyphs make a box of their own height; longer texts of clearly
      // different heights are different texts (a title beside a name, a name beside the
      // small print under it).
      if (left.text.size() >= 3 && right.text.size() >= 3 && !of_like_height(a.box, b.box, 1.4f)) continue;
      const ParsedName first = parse_name(left.text);
      const ParsedName second = parse_name(right.text);
      const std::string raw = a.text + " " + b.text;
      const Rect box = union_box(left.box, right.box);
      std::string underscored = first.name + "_" + second.name;
      joined.push_back({underscored, raw, box, first.from_mention, EntryKind::Join, {}, {}, {}});
      joined.push_back(
          {first.name + second.name, raw, box, first.from_mention, EntryKind::Join, std::move(underscored), {}, {}});
    }
  }
  return joined;
}

namespace {

// The choices of a parsed word's characters: the leading "@"s it lost are dropped with theirs.
std::vector<CharChoices> choices_of(const OcrWord& word, const ParsedName& parsed) {
  if (word.choices.size() != word.text.size() || parsed.name.size() > word.text.size()) return {};
  const std::size_t dropped = word.text.size() - parsed.name.size();
  if (word.text.compare(dropped, std::string::npos, parsed.name) != 0) return {};
  return {word.choices.begin() + static_cast<std::ptrdiff_t>(dropped), word.choices.end()};
}

// What `line` holds after each of its words: up to the next word, the separator read between
// the two, and after the last, the rest of the line. Words are exactly the runs of name
// characters, since no break is a name character.
std::vector<std::string_view> texts_after_words(const OcrLine& line) {
  std::vector<std::string_view> after;
  std::size_t at = 0;
  for (const OcrWord& word : line.words) {
    const std::size_t start = line.text.find(word.text, at);
    if (start == std::string::npos) return {};
    if (!after.empty()) after.back() = after.back().substr(0, start - at);
    at = start + word.text.size();
    after.push_back(std::string_view(line.text).substr(at));
  }
  return after;
}

// Two words parted by one separator, the underscore read as a blank or a dash: "a_b". A dash
// or a dot inside one run of text is read as part of it ("Cool-Guy"); a blank between two
// words is a join, trusted less than either word.
// A single separator, as its character; 0 for anything else.
char32_t single_separator(std::string_view between) {
  const std::u32string chars = text::utf8_decode(between, text::Malformed::Replace);
  if (chars.size() != 1 || separators.find(chars[0]) == std::u32string_view::npos) return 0;
  return chars[0];
}

bool is_mark_inside_a_run(char32_t separator) { return separator != 0 && !text::is_white_space(separator); }

// "WaffleOllie 1: hi": a digit or two between a word and the colon that ends a chat name
// are no name of their own (a name has three characters at least) but its end, a glyph the
// recogniser set apart with a blank.
bool is_name_end_before_colon(std::string_view word, std::string_view after) {
  if (word.empty() || word.size() > 2 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return is_ascii_digit(static_cast<unsigned char>(c)); }))
    return false;
  return after.starts_with(':');
}

void add_repaired_pairs(const OcrLine& line, std::vector<NameEntry>& entries) {
  const std::vector<std::string_view> after_words = texts_after_words(line);
  for (std::size_t i = 0; i + 1 < after_words.size(); ++i) {
    const char32_t separator = single_separator(after_words[i]);
    if (separator == 0) continue;
    const std::string_view after = after_words[i + 1];
    if (text::is_white_space(separator) && is_name_end_before_colon(line.words[i + 1].text, after)) {
      const ParsedName first = parse_name(line.words[i].text);
      std::vector<CharChoices> choices = choices_of(line.words[i], first);
      const std::vector<CharChoices>& end_choices = line.words[i + 1].choices;
      if (choices.empty() || end_choices.size() != line.words[i + 1].text.size())
        choices.clear();
      else
        choices.insert(choices.end(), end_choices.begin(), end_choices.end());
      entries.push_back({first.name + line.words[i + 1].text,
                         line.text,
                         union_box(line.words[i].box, line.words[i + 1].box),
                         first.from_mention,
                         line.spans_two_boxes ? EntryKind::UnionWord : EntryKind::Word,
                         {},
                         std::move(choices),
                         {}});
      continue;
    }
    // "a-b-c": a run with more than one mark is no name with its underscore misread.
    const bool inside_a_run = is_mark_inside_a_run(separator);
    if (inside_a_run && ((i > 0 && is_mark_inside_a_run(single_separator(after_words[i - 1]))) ||
                         (i + 2 < after_words.size() && is_mark_inside_a_run(single_separator(after_words[i + 1])))))
      continue;
    const ParsedName first = parse_name(line.words[i].text);
    const std::string& second = line.words[i + 1].text;
    if (first.name.empty() || second.empty() || !is_ascii_alnum(static_cast<unsigned char>(first.name.back())) ||
        !is_ascii_alnum(static_cast<unsigned char>(second.front())))
      continue;
    std::string repaired = first.name + "_" + second;
    if (!looks_like_username(repaired)) continue;
    const EntryKind kind = !inside_a_run          ? EntryKind::Join
                           : line.spans_two_boxes ? EntryKind::UnionWord
                                                  : EntryKind::Word;
    const Rect box = union_box(line.words[i].box, line.words[i + 1].box);
    if (kind == EntryKind::Join) {
      // A blank may also be a wide gap inside one name ("Road Runner88" in an outlined face).
      entries.push_back({repaired, line.text, box, first.from_mention, kind, {}, {}, {}});
      entries.push_back({first.name + second, line.text, box, first.from_mention, kind, std::move(repaired), {}, {}});
      continue;
    }
    entries.push_back({std::move(repaired), line.text, box, first.from_mention, kind, {}, {}, {}});
  }
}

}  // namespace

std::vector<NameEntry> name_entries(const std::vector<OcrLine>& lines) {
  std::vector<NameEntry> entries;
  std::vector<OcrLine> single_box_lines;
  for (const auto& line : lines) {
    const EntryKind kind = line.spans_two_boxes ? EntryKind::UnionWord : EntryKind::Word;
    for (const OcrWord& word : line.words) {
      ParsedName parsed = parse_name(word.text);
      std::vector<CharChoices> choices = choices_of(word, parsed);
      const std::string word_name = parsed.name;
      entries.push_back(
          {std::move(parsed.name), line.text, word.box, parsed.from_mention, kind, {}, std::move(choices), {}});
      for (const OcrWord& part : word.parts) {
        ParsedName parsed_part = parse_name(part.text);
        std::vector<CharChoices> part_choices = choices_of(part, parsed_part);
        entries.push_back({std::move(parsed_part.name),
                           line.text,
                           part.box,
                           parsed_part.from_mention,
                           EntryKind::Part,
                           {},
                           std::move(part_choices),
                           word_name});
      }
    }
    add_repaired_pairs(line, entries);
    if (!line.spans_two_boxes) single_box_lines.push_back(line);
  }
  for (auto& entry : join_adjacent_lines(single_box_lines)) entries.push_back(std::move(entry));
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
  bool points_at_a_word_that_is_no_name = false;
  for (const auto& entry : entries) {
    if (!looks_like_username(entry.username)) {
      points_at_a_word_that_is_no_name |= is_pointed_word_that_is_no_name(entry, region_width, region_height, cursor);
      continue;
    }
    Candidate candidate{
        entry.username,     entry.raw, entry.bbox,    cursor_distance(entry.bbox, region_width, region_height, cursor),
        entry.from_mention, 0.0f,      entry.choices, rows_between(entry.bbox, cursor),
        entry.part_of};
    auto [slot, inserted] = index_by_name.try_emplace(text::ascii_lower(entry.username), kept.size());
    if (inserted) {
      kept.push_back(std::move(candidate));
      origins.push_back(origin_of(entry));
    } else {
      const bool read_as_one_word = origins[slot->second].read_as_one_word || entry.kind != EntryKind::Join;
      if (keep_better_candidate(kept[slot->second], std::move(candidate))) origins[slot->second] = origin_of(entry);
      origins[slot->second].read_as_one_word = read_as_one_word;
    }
  }
  for (auto& candidate : kept)
    candidate.score = candidate_score(candidate.username, candidate.centre_distance, candidate.from_mention);
  put_joins_behind_their_words(kept, origins, region_width, region_height);

  std::vector<GluedPair> pairs;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (origins[i].underscore_form.empty()) continue;
    const auto underscored = index_by_name.find(origins[i].underscore_form);
    if (underscored == index_by_name.end()) continue;
    Candidate& underscore_form = kept[underscored->second];
    underscore_form.score = std::max(underscore_form.score, kept[i].score);
    pairs.push_back({text::ascii_lower(kept[i].username), origins[i].underscore_form});
  }
  add_underscores_lost_in_another_reading(kept, pairs);
  std::vector<Candidate> sorted = sorted_by_score(std::move(kept), origins);
  put_glued_forms_behind(sorted, pairs);
  if (points_at_a_word_that_is_no_name && (sorted.empty() || sorted.front().centre_distance > 0.0f)) sorted.clear();
  return sorted;
}

}  // namespace tavrin
