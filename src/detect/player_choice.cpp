/*
 * Chains the look-up steps: all names are asked for in one go, the entries are narrowed to the
 * pointed name, and only the first that resolved is verified. Without one, the top candidate is
 * reported unchanged.
 */
#include "detect/player_choice.h"

#include <cassert>

#include "detect/name_lookup.h"
#include "detect/pointed_name.h"
#include "detect/reported_candidate.h"
#include "detect/verify.h"

namespace tavrin::detect {

PlayerChoice unverified_choice(const std::vector<Candidate>& candidates, LookupOutcome lookup) {
  assert(!candidates.empty() && "a capture without candidates ends before the look-up");
  return PlayerChoice{candidates.front(), std::nullopt, lookup};
}

PlayerChoice look_up_player(LookupClient& client, const std::vector<Candidate>& candidates, const RgbImage& region) {
  const std::vector<LookupEntry> entries = lookup_names(candidates);
  const NameAnswers answers = answer_names(client, entries);
  const auto first = first_resolved(entries_for_the_pointed_name(entries, candidates, region), answers.resolved);
  // NoAccount also covers names that did resolve but were filtered out above.
  if (!first)
    return unverified_choice(candidates, answers.answered ? LookupOutcome::NoAccount : LookupOutcome::Unreachable);
  const Verification verification = verify_user(client, first->user.id);
  // Filtering keeps each entry's candidate index, so it still fits the full `candidates` list.
  return PlayerChoice{respelled_candidate(candidates[first->candidate], first->user),
                      build_verified_user(first->user, verification), LookupOutcome::Found};
}

}  // namespace tavrin::detect
