#pragma once
// Corrects the ranked candidates against the game's current player list: a candidate that
// matches a roster name (same name, same look-alike skeleton, or one edit apart) is
// replaced by the roster's spelling and put first.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/candidate.h"

namespace tavrin {

// How closely a read name matches a roster name; lower is better.
enum class MatchRank { SameName = 0, SameSkeleton = 1, OneEdit = 2 };

struct RosterMatch {
  // Position of the candidate in the candidate list.
  std::size_t position = 0;
  MatchRank rank = MatchRank::SameName;
  std::string roster_name;

  bool operator==(const RosterMatch&) const = default;
};

// The name lower-cased with look-alike characters folded together ("0" to "o", "1", "i"
// and "|" to "l", ...) and blanks, "-", "." and "_" dropped.
std::string name_skeleton(std::string_view name);

std::optional<MatchRank> roster_match_rank(std::string_view candidate, std::string_view roster_name);

// The first roster name of the candidate's lowest rank.
std::optional<RosterMatch> first_roster_match(const std::vector<std::string>& roster, const Candidate& candidate,
                                              std::size_t position);

// From `first` (the first matching candidate) on, the candidate with the strictly lowest
// rank among those that may stand for the first candidate of the list; the earlier one
// wins a tie.
RosterMatch best_roster_match(const std::vector<Candidate>& candidates, const std::vector<std::string>& roster,
                              RosterMatch first);

void remove_candidate(std::vector<Candidate>& candidates, std::size_t position);
// Removes every candidate named `roster_name`, ignoring ASCII case.
void remove_same_name(std::vector<Candidate>& candidates, std::string_view roster_name);

// Puts the best roster match first, with the roster's spelling and its score raised by
// 2.0; leaves the list alone when the roster is empty or nothing matches. Only candidates
// that may stand for the name under the cursor (the first) are matched: a neighbour who is
// in the server too is not the player pointed at.
void apply_roster(std::vector<Candidate>& candidates, const std::vector<std::string>& roster);

}  // namespace tavrin
