#pragma once
// Which names one capture asks the platform about: each of the best candidates' own
// names plus a few one-character look-alike spellings, so a name read with "0" for "O"
// still finds its account.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "ocr/candidate.h"

namespace tavrin::detect {

inline constexpr std::size_t max_looked_up_candidates = 4;
inline constexpr std::size_t max_names_per_candidate = 6;
inline constexpr std::size_t max_lookup_entries = 40;

struct LookupEntry {
  // As generated, not lower-cased.
  std::string name;
  // Position of its candidate in the candidate list.
  std::size_t candidate = 0;
  // The name is the candidate's own username.
  bool is_base = false;

  bool operator==(const LookupEntry&) const = default;
};

enum class VariantRoom { Open, Full };

// Appends `variant` to a candidate's name list when it differs from `base`, looks like a
// name and is new. Full once the list holds its six names: the caller stops there.
VariantRoom push_spelling_variant(std::vector<std::string>& names, std::string_view base, std::string variant);

// One candidate's names: its own, then its look-alike variants, then it without its first and
// without its last character (at most six in all). `choices` are the recogniser's for each
// character of `username` (empty when not known, as for a roster's or a joined name): the
// look-alikes it found possible, the most probable first; without them every look-alike in
// table order.
std::vector<std::string> candidate_names(std::string_view username, const std::vector<CharChoices>& choices = {});

// The look-up entries of the first four candidates, each lower-case name once, at most 40.
std::vector<LookupEntry> lookup_names(const std::vector<Candidate>& candidates);

}  // namespace tavrin::detect
