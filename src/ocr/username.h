#pragma once
// From recognised lines to ranked player-name candidates: cleaning each line into a
// possible name, repairing an underscore read as another separator, joining a name split
// across two neighbouring boxes, and scoring by nearness to the cursor, a mention sign and
// length.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "capture/geometry.h"
#include "image/rect.h"
#include "ocr/candidate.h"
#include "ocr/ocr_line.h"

namespace tavrin {

// The player-name rule: 3 to 20 characters, only ASCII letters, digits and "_", at most one
// "_", and "_" neither first nor last.
bool is_valid_username(std::string_view text);
// `is_valid_username` with at least one ASCII letter (so '123456' is not a name).
bool looks_like_username(std::string_view text);

struct ParsedName {
  std::string name;
  bool from_mention = false;

  bool operator==(const ParsedName&) const = default;
};

// Trims white space, strips the edge punctuation and every leading "@"; from_mention tells
// whether an "@" led what was left. What the stripping uncovers is not trimmed again.
ParsedName parse_name(std::string_view line);

// Positions 1..n-2 of `chars` holding a blank, "-", ".", ",", "~", an en dash or an em dash.
std::vector<std::size_t> separator_positions(const std::u32string& chars);
// `chars` with the character at `position` replaced by "_", as UTF-8.
std::string replace_with_underscore(std::u32string chars, std::size_t position);

// What a possible name was read as, in the order a name under the cursor is trusted: a
// word of a line read across two boxes of one row (the detector often splits a name), a word
// of one box, a run of a word where the recogniser nearly read a break (two words run
// together), then names joined from two words.
enum class EntryKind { UnionWord, Word, Part, Join };

// One possible name and where it came from.
struct NameEntry {
  std::string username;
  // The line text; two line texts joined by a blank for a name joined across two lines.
  std::string raw;
  Rect bbox;
  bool from_mention = false;
  EntryKind kind = EntryKind::Word;
  // For the glued form of two joined words ("ab"), the pair's underscore form ("a_b"),
  // which always ranks ahead of it; empty for every other entry.
  std::string underscore_form;
  // One per character of `username` where the recogniser's choices are known, else empty.
  std::vector<CharChoices> choices;
  // For a part, the name of the word it is a run of; empty for every other entry.
  std::string part_of;

  bool operator==(const NameEntry&) const = default;
};

// The entries that pairs of neighbouring lines of one row (small gap) make from the last
// word of the left line and the first word of the right one: "a_b" then "ab" for each pair,
// left to right, top row first. Lines of clearly different heights are not joined, nor words
// that a blank or punctuation ends.
std::vector<NameEntry> join_adjacent_lines(const std::vector<OcrLine>& lines);

// Every line's words in line order (a line read across two boxes first, as the recogniser
// gives them), each followed by its parts, two words of a line that a single separator parts
// joined with "_" after them, then the entries of `join_adjacent_lines` over the lines read
// from single boxes.
std::vector<NameEntry> name_entries(const std::vector<OcrLine>& lines);

// For two readings of the same lower-cased name: `challenger` replaces `held` when it is a
// mention and `held` is not, or when both agree on that and it is strictly nearer. True
// when it did.
bool keep_better_candidate(Candidate& held, Candidate challenger);

// The ranking score of a name whose box is at `centre_distance` from the cursor.
float candidate_score(std::string_view username, float centre_distance, bool from_mention);

// The plausible names, one per lower-cased name (a mention beats a plain reading, then the
// nearer one wins), scored and sorted best first: those whose box holds the cursor ahead of
// the others, the first group by kind (a word read across two boxes, a word, a join), then
// each by score. When both forms of a joined pair are candidates, the
// underscore form takes the better of their two scores and the glued form ranks right
// behind it. Of candidates with equal scores, one joined from two lines ranks ahead of one
// read from a single line (the part of a name split by the detector).
// `region_width`/`region_height` are the capture region's size, `cursor` the cursor inside
// it.
std::vector<Candidate> collect_candidates(const std::vector<NameEntry>& entries, std::uint32_t region_width,
                                          std::uint32_t region_height, RegionPoint cursor);

}  // namespace tavrin
