#include "detect/lookup_entries.h"

#include <algorithm>
#include <unordered_set>

#include "ocr/username.h"
#include "text/ascii_case.h"

namespace tavrin::detect {
namespace {

// Characters the recogniser confuses, each with its look-alikes in the order tried.
std::string_view look_alikes(char c) {
  switch (c) {
    case '0':
      return "OoD";
    case 'O':
      return "0";
    case 'o':
      return "0";
    case '1':
      return "lIi";
    case 'l':
      return "1I";
    case 'I':
      return "1l";
    case 'i':
      return "1l";
    case '5':
      return "Ss";
    case 'S':
      return "5";
    case 's':
      return "5";
    case '8':
      return "B";
    case 'B':
      return "8";
    case '2':
      return "Zz";
    case 'Z':
      return "2";
    case 'z':
      return "2";
    case '6':
      return "Gb";
    case 'G':
      return "6";
    case '9':
      return "gq";
    case 'g':
      return "9";
    default:
      return {};
  }
}

}  // namespace

VariantRoom push_spelling_variant(std::vector<std::string>& names, std::string_view base, std::string variant) {
  if (names.size() >= max_names_per_candidate) return VariantRoom::Full;
  if (variant != base && looks_like_username(variant) &&
      std::find(names.begin(), names.end(), variant) == names.end()) {
    names.push_back(std::move(variant));
  }
  return VariantRoom::Open;
}

namespace {

// Below the recogniser's own line threshold.
constexpr float stray_mark_confidence = 0.5f;

struct Spelling {
  std::string name;
  // How probable the recogniser found the changed character where it was read; 0 when not
  // known.
  float probability = 0.0f;
};

float probability_of(const std::vector<CharChoices>& choices, std::size_t position, char character) {
  if (position >= choices.size()) return 0.0f;
  for (const ClassChoice& choice : choices[position])
    if (choice.character == character) return choice.probability;
  return 0.0f;
}

// Every one-character look-alike spelling, left to right and in table order. Where the
// recogniser's choices are known, only those it found possible at all, the most probable
// first: a spelling it ruled out is another player.
std::vector<Spelling> look_alike_spellings(std::string_view username, const std::vector<CharChoices>& choices) {
  const bool known = choices.size() == username.size();
  std::vector<Spelling> spellings;
  for (std::size_t i = 0; i < username.size(); ++i) {
    for (char replacement : look_alikes(username[i])) {
      std::string variant(username);
      variant[i] = replacement;
      const float probability = known ? probability_of(choices, i, replacement) : 0.0f;
      if (known && !(probability > 0.0f)) continue;
      spellings.push_back({std::move(variant), probability});
    }
  }
  std::stable_sort(spellings.begin(), spellings.end(),
                   [](const Spelling& a, const Spelling& b) { return a.probability > b.probability; });
  return spellings;
}

// Whether the character at `position` may be a stray mark read as one (an edge of a panel or
// an icon beside the name): the recogniser was unsure of it. A character it read with
// confidence is the name's own, and the name without it another player's; so is one whose
// choices are not known (a name joined from two words: without its edge, "n" + "arrested" is
// the verb).
bool may_be_stray(std::string_view username, const std::vector<CharChoices>& choices, std::size_t position) {
  if (choices.size() != username.size()) return false;
  return probability_of(choices, position, username[position]) < stray_mark_confidence;
}

// A first character where the recogniser saw an "@" at all: the mention sign of a name tag,
// read as a letter ("g", "q" and "d" look like it in monospaced faces). A letter it read as
// the start of a name gets under 0.002 of an "@".
constexpr float mention_sign_odds = 0.01f;

bool may_be_the_mention_sign(const std::vector<CharChoices>& choices) {
  return !choices.empty() && probability_of(choices, 0, '@') >= mention_sign_odds;
}

}  // namespace

std::vector<std::string> candidate_names(std::string_view username, const std::vector<CharChoices>& choices) {
  std::vector<std::string> names{std::string(username)};
  std::vector<Spelling> spellings = look_alike_spellings(username, choices);
  // The mention sign read as a letter is one more misread character, as probable as the
  // recogniser found the "@" there.
  const bool after_the_mention_sign = username.size() >= 4 && may_be_the_mention_sign(choices);
  if (after_the_mention_sign) {
    const Spelling without_sign{std::string(username.substr(1)), probability_of(choices, 0, '@')};
    spellings.insert(std::find_if(spellings.begin(), spellings.end(),
                                  [&](const Spelling& s) { return s.probability < without_sign.probability; }),
                     without_sign);
  }
  for (Spelling& spelling : spellings) {
    if (push_spelling_variant(names, username, std::move(spelling.name)) == VariantRoom::Full) return names;
  }
  if (username.size() < 4) return names;
  if (!after_the_mention_sign && may_be_stray(username, choices, 0) &&
      push_spelling_variant(names, username, std::string(username.substr(1))) == VariantRoom::Full)
    return names;
  if (may_be_stray(username, choices, username.size() - 1))
    push_spelling_variant(names, username, std::string(username.substr(0, username.size() - 1)));
  return names;
}

std::vector<LookupEntry> lookup_names(const std::vector<Candidate>& candidates) {
  std::vector<LookupEntry> entries;
  std::unordered_set<std::string> taken;
  const std::size_t count = std::min(candidates.size(), max_looked_up_candidates);
  for (std::size_t position = 0; position < count; ++position) {
    const std::string& username = candidates[position].username;
    for (std::string& name : candidate_names(username, candidates[position].choices)) {
      if (entries.size() >= max_lookup_entries) return entries;
      if (!taken.insert(text::ascii_lower(name)).second) continue;
      const bool is_base = name == username;
      entries.push_back(LookupEntry{std::move(name), position, is_base});
    }
  }
  return entries;
}

}  // namespace tavrin::detect
