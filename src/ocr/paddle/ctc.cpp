#include "ocr/paddle/ctc.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "text/utf8.h"

namespace tavrin::paddle {
namespace {

struct StepClass {
  std::uint32_t index = 0;
  float probability = std::numeric_limits<float>::lowest();
};

// The most probable class of `step` among those `mask` marks (the lower index on a tie).
StepClass best_class(const RecognitionMatrix& matrix, std::uint32_t step, const std::vector<bool>& mask) {
  StepClass best;
  const auto limit = static_cast<std::uint32_t>(std::min<std::size_t>(matrix.classes, mask.size()));
  for (std::uint32_t c = 0; c < limit; ++c) {
    if (!mask[c]) continue;
    const float p = prob_at(matrix, step, c);
    if (p > best.probability) best = {c, p};
  }
  return best;
}

// The name characters most probable at `step`, most probable first.
CharChoices choices_at(const RecognitionMatrix& matrix, std::uint32_t step, const std::vector<std::string>& charset,
                       const std::vector<bool>& allowed) {
  CharChoices choices;
  const auto limit =
      static_cast<std::uint32_t>(std::min({std::size_t{matrix.classes}, allowed.size(), charset.size()}));
  for (std::uint32_t c = 1; c < limit; ++c) {
    if (!allowed[c] || charset[c].size() != 1) continue;
    const ClassChoice choice{charset[c][0], prob_at(matrix, step, c)};
    const auto place = std::find_if(choices.begin(), choices.end(),
                                    [&](const ClassChoice& held) { return choice.probability > held.probability; });
    if (place == choices.end() && choices.size() >= max_char_choices) continue;
    choices.insert(place, choice);
    if (choices.size() > max_char_choices) choices.pop_back();
  }
  return choices;
}

bool is_white_space_class(std::uint32_t index, const std::vector<std::string>& charset) {
  const std::u32string chars = text::utf8_decode(charset[index], text::Malformed::Replace);
  return chars.size() == 1 && text::is_white_space(chars[0]);
}

// One emitted class of the greedy path and the steps it was read over.
struct Token {
  std::uint32_t index = 0;
  bool is_break = false;
  std::uint32_t first_step = 0;
  std::uint32_t last_step = 0;
  std::uint32_t peak_step = 0;
  float peak = 0.0f;
  // The probability of the step that emitted it.
  float emitted = 0.0f;
};

std::vector<Token> greedy_path(const RecognitionMatrix& matrix, const std::vector<std::string>& charset,
                               const std::vector<bool>& allowed, const std::vector<bool>& breaks) {
  std::vector<Token> tokens;
  std::optional<std::uint32_t> previous;
  for (std::uint32_t t = 0; t < matrix.steps; ++t) {
    StepClass step = best_class(matrix, t, allowed);
    bool is_break = false;
    if (!breaks.empty()) {
      const StepClass separator = best_class(matrix, t, breaks);
      // A thin underscore is often read as a blank; where it is the best name class of the
      // step (a blank between words leaves the CTC blank best), it is the underscore.
      const bool underscore_read_as_blank =
          is_white_space_class(separator.index, charset) && charset[step.index] == "_";
      if (separator.probability > step.probability && !underscore_read_as_blank) {
        step = separator;
        is_break = true;
      }
    }
    const std::uint32_t k = step.index;
    const bool repeats = k == previous;
    previous = k;
    if (k == 0 || k >= charset.size() || charset[k].empty()) continue;
    if (!repeats) {
      tokens.push_back({k, is_break, t, t, t, step.probability, step.probability});
      continue;
    }
    // The class read at the step before goes on over this one.
    Token& token = tokens.back();
    token.last_step = t;
    if (step.probability > token.peak) {
      token.peak = step.probability;
      token.peak_step = t;
    }
  }
  return tokens;
}

bool is_blank_break(const Token& token, const std::vector<std::string>& charset) {
  return token.is_break && is_white_space_class(token.index, charset);
}

bool is_underscore(const Token& token, const std::vector<std::string>& charset) {
  return !token.is_break && charset[token.index] == "_";
}

// A wide underscore's empty half is often read as a blank beside it ("Inkwell_ Ozzy4"); a
// name never ends or starts with "_", so a blank next to one parts nothing.
std::vector<Token> without_blanks_beside_underscores(const std::vector<Token>& tokens,
                                                     const std::vector<std::string>& charset) {
  std::vector<Token> kept;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (is_blank_break(tokens[i], charset)) {
      std::size_t after = i;
      while (after < tokens.size() && is_blank_break(tokens[after], charset)) ++after;
      const bool after_underscore = !kept.empty() && is_underscore(kept.back(), charset);
      const bool before_underscore = after < tokens.size() && is_underscore(tokens[after], charset);
      if (after_underscore || before_underscore) {
        i = after - 1;
        continue;
      }
    }
    kept.push_back(tokens[i]);
  }
  return kept;
}

// The highest probability a break class had over the steps [first, end).
float break_odds(const RecognitionMatrix& matrix, const std::vector<bool>& breaks, std::uint32_t first,
                 std::uint32_t end) {
  float odds = 0.0f;
  if (breaks.empty()) return odds;
  for (std::uint32_t t = first; t < end; ++t) odds = std::max(odds, best_class(matrix, t, breaks).probability);
  return odds;
}

}  // namespace

float prob_at(const RecognitionMatrix& matrix, std::uint32_t step, std::uint32_t class_index) {
  return matrix.values[std::size_t{step} * matrix.classes + class_index];
}

DecodedText greedy_ctc_decode(const RecognitionMatrix& matrix, const std::vector<std::string>& charset,
                              const std::vector<bool>& allowed, const std::vector<bool>& breaks) {
  DecodedText decoded;
  std::optional<DecodedWord> open;
  const auto close_word = [&] {
    if (open) decoded.words.push_back(std::move(*open));
    open.reset();
  };
  for (const Token& token : without_blanks_beside_underscores(greedy_path(matrix, charset, allowed, breaks), charset)) {
    decoded.text += charset[token.index];
    decoded.confidence_sum += token.emitted;
    ++decoded.emitted;
    if (token.is_break) {
      close_word();
      continue;
    }
    if (!open) open = DecodedWord{{}, token.first_step, token.last_step, {}, {}};
    if (!open->chars.empty())
      open->chars.back().break_after = break_odds(matrix, breaks, open->last_step + 1, token.first_step);
    open->text += charset[token.index];
    open->last_step = token.last_step;
    open->choices.push_back(choices_at(matrix, token.peak_step, charset, allowed));
    open->chars.push_back({token.first_step, token.last_step, 0.0f});
  }
  close_word();
  return decoded;
}
bool is_confident_line(const DecodedText& decoded, float min_confidence) {
  if (decoded.emitted == 0 || decoded.text.empty()) return false;
  if (!(decoded.confidence_sum / static_cast<float>(decoded.emitted) >= min_confidence)) return false;
  const std::u32string chars = text::utf8_decode(decoded.text, text::Malformed::Replace);
  return std::any_of(chars.begin(), chars.end(), [](char32_t c) { return !text::is_white_space(c); });
}

}  // namespace tavrin::paddle
