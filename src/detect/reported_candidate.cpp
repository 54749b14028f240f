/*
 * Builds the reported candidate from a reading and its account, and collects the differing
 * readings as alternates. Both work on copies.
 */
#include "detect/reported_candidate.h"

#include <algorithm>

#include "ocr/username.h"
#include "text/ascii_case.h"

namespace tavrin::detect {

Candidate respelled_candidate(const Candidate& candidate, const ResolvedUser& user) {
  Candidate chosen = candidate;
  chosen.username = user.name;
  chosen.choices.clear();
  // A score of 0.5 becomes 0.85; 0.8 would reach 1.15 and is cut to 1.
  chosen.score = std::min(candidate.score + resolved_score_bonus, 1.0f);
  return chosen;
}

std::vector<Candidate> pick_alternates(const std::vector<Candidate>& candidates, std::string_view chosen_username) {
  std::vector<Candidate> alternates;
  for (const Candidate& candidate : candidates) {
    if (alternates.size() >= max_alternates) break;
    if (!text::equal_ignoring_ascii_case(candidate.username, chosen_username)) alternates.push_back(candidate);
  }
  return alternates;
}

}  // namespace tavrin::detect
