#pragma once
// The candidate a capture reports and the other readings shown beside it.

#include <string_view>
#include <vector>

#include "detect/resolved_user.h"
#include "ocr/candidate.h"

namespace tavrin::detect {

inline constexpr std::size_t max_alternates = 4;
inline constexpr float resolved_score_bonus = 0.35f;

// A copy of the candidate under the platform's spelling of the name, its score raised by
// the bonus and capped at 1.
Candidate respelled_candidate(const Candidate& candidate, const ResolvedUser& user);

// The first four candidates, in list order, whose name differs from `chosen_username`
// ignoring ASCII case; copies.
std::vector<Candidate> pick_alternates(const std::vector<Candidate>& candidates, std::string_view chosen_username);

}  // namespace tavrin::detect
