#include "ocr/paddle/ctc.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "text/utf8.h"

namespace tavrin::paddle {

float prob_at(const RecognitionMatrix& matrix, std::uint32_t step, std::uint32_t class_index) {
  return matrix.values[std::size_t{step} * matrix.classes + class_index];
}

DecodedText greedy_ctc_decode(const RecognitionMatrix& matrix, const std::vector<std::string>& charset,
                              const std::vector<bool>& allowed) {
  DecodedText decoded;
  std::optional<std::uint32_t> previous;
  const std::uint32_t admitted_limit =
      static_cast<std::uint32_t>(std::min<std::size_t>(matrix.classes, allowed.size()));
  for (std::uint32_t t = 0; t < matrix.steps; ++t) {
    float best = std::numeric_limits<float>::lowest();
    std::uint32_t k = 0;
    for (std::uint32_t c = 0; c < admitted_limit; ++c) {
      if (!allowed[c]) continue;
      const float p = prob_at(matrix, t, c);
      if (p > best) k = c;
      best = std::max(best, p);
    }
    if (k != previous && k != 0 && k < charset.size() && !charset[k].empty()) {
      decoded.text += charset[k];
      decoded.confidence_sum += best;
      ++decoded.emitted;
    }
    previous = k;
  }
  return decoded;
}

bool is_confident_line(const DecodedText& decoded, float min_confidence) {
  if (decoded.emitted == 0 || decoded.text.empty()) return false;
  if (!(decoded.confidence_sum / static_cast<float>(decoded.emitted) >= min_confidence)) return false;
  const std::u32string chars = text::utf8_decode(decoded.text, text::Malformed::Replace);
  return std::any_of(chars.begin(), chars.end(), [](char32_t c) { return !text::is_white_space(c); });
}

}  // namespace tavrin::paddle
