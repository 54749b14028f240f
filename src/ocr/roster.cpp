/*
 * Replaces a read name with the player-list spelling it matches best. apply_roster finds the first
 * eligible candidate with a match, best_roster_match searches the rest for a strictly closer one,
 * and the winner moves to the front. Both searches measure eligibility against the front
 * candidate, so the list stays unchanged until the winner is known.
 */
#include "ocr/roster.h"

#include <algorithm>
#include <cstdlib>

#include "ocr/stand_in.h"
#include "ocr/username.h"
#include "text/ascii_case.h"

namespace tavrin {
namespace {

// Whether `a` becomes `b` with at most one insertion, deletion or substitution.
bool within_one_edit(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // The larger size comes first because an unsigned difference would wrap. A gap of two or more
  // needs at least two edits.
  if ((n > m ? n - m : m - n) > 1) return false;
  std::size_t i = 0;
  std::size_t j = 0;
  bool edited = false;
  while (i < n && j < m) {
    if (a[i] == b[j]) {
      ++i, ++j;
      continue;
    }
    if (edited) return false;
    edited = true;
    // On the one allowed mismatch only the longer string advances, past its extra character; with
    // equal lengths it is a substitution and both advance.
    if (n > m) {
      ++i;
    } else if (n < m) {
      ++j;
    } else {
      ++i, ++j;
    }
  }
  // A leftover tail counts as edits too: "notchy" against "notch" ends the loop with one character
  // over and no edit, a total of 1.
  return (n - i) + (m - j) + (edited ? 1 : 0) <= 1;
}

}  // namespace

std::string name_skeleton(std::string_view name) {
  std::string skeleton;
  for (char c : name) {
    // Lower-casing comes before the switch so that capitals fold as well: "Iron_Q1" becomes
    // "lrongl".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    switch (c) {
      case ' ':
      case '-':
      case '.':
      case '_':
        continue;
      case '0':
        skeleton.push_back('o');
        break;
      case '1':
      case 'i':
      case '|':
        skeleton.push_back('l');
        break;
      case '2':
        skeleton.push_back('z');
        break;
      case '5':
        skeleton.push_back('s');
        break;
      case '6':
      case '9':
      case 'q':
        skeleton.push_back('g');
        break;
      case '8':
        skeleton.push_back('b');
        break;
      default:
        skeleton.push_back(c);
    }
  }
  return skeleton;
}

std::optional<MatchRank> roster_match_rank(std::string_view candidate, std::string_view roster_name) {
  if (text::equal_ignoring_ascii_case(candidate, roster_name)) return MatchRank::SameName;
  // Both sides are folded, so a look-alike misread costs no edit. The length limit below counts
  // the folded name: "a_b_c_d" has 4 characters there, not 7.
  const std::string read = name_skeleton(candidate);
  const std::string listed = name_skeleton(roster_name);
  if (read == listed) return MatchRank::SameSkeleton;
  // Short names are too easy to reach by one edit from some other name.
  if (listed.size() >= 6 && within_one_edit(read, listed)) return MatchRank::OneEdit;
  return std::nullopt;
}

std::optional<RosterMatch> first_roster_match(const std::vector<std::string>& roster, const Candidate& candidate,
                                              std::size_t position) {
  std::optional<RosterMatch> best;
  for (const auto& name : roster) {
    auto rank = roster_match_rank(candidate.username, name);
    if (rank && (!best || *rank < best->rank)) best = RosterMatch{position, *rank, name};
  }
  return best;
}

RosterMatch best_roster_match(const std::vector<Candidate>& candidates, const std::vector<std::string>& roster,
                              RosterMatch first) {
  RosterMatch winner = std::move(first);
  // Starts after `first`, because apply_roster has already found no eligible match before it.
  for (std::size_t i = winner.position + 1; i < candidates.size(); ++i) {
    if (!may_stand_for(candidates.front(), candidates[i])) continue;
    auto match = first_roster_match(roster, candidates[i], i);
    if (match && match->rank < winner.rank) winner = std::move(*match);
  }
  return winner;
}

void remove_candidate(std::vector<Candidate>& candidates, std::size_t position) {
  candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(position));
}

void remove_same_name(std::vector<Candidate>& candidates, std::string_view roster_name) {
  std::erase_if(candidates,
                [&](const Candidate& c) { return text::equal_ignoring_ascii_case(c.username, roster_name); });
}

void apply_roster(std::vector<Candidate>& candidates, const std::vector<std::string>& roster) {
  if (roster.empty() || candidates.empty()) return;
  std::optional<RosterMatch> first;
  for (std::size_t i = 0; i < candidates.size() && !first; ++i) {
    if (may_stand_for(candidates.front(), candidates[i])) first = first_roster_match(roster, candidates[i], i);
  }
  if (!first) return;
  const RosterMatch winner = best_roster_match(candidates, roster, std::move(*first));
  // Copied before the removals below, which shift positions and would leave this one pointing
  // elsewhere.
  Candidate corrected = candidates[winner.position];
  corrected.username = winner.roster_name;
  corrected.choices.clear();
  corrected.score += 2.0f;
  remove_candidate(candidates, winner.position);
  // The winner was removed by position, as its read spelling may differ from the roster's. This
  // drops other candidates already spelled that way, so the name appears only once.
  remove_same_name(candidates, winner.roster_name);
  candidates.insert(candidates.begin(), std::move(corrected));
}

}  // namespace tavrin
