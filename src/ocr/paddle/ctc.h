#pragma once
// Greedy CTC decoding of the recogniser's per-step class probabilities, restricted to the
// classes a name may use.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tavrin::paddle {

// Batch 0 of a [N, T, C] float output.
struct RecognitionMatrix {
  std::span<const float> values;
  std::uint32_t steps = 0;
  std::uint32_t classes = 0;
};

float prob_at(const RecognitionMatrix& matrix, std::uint32_t step, std::uint32_t class_index);

struct DecodedText {
  std::string text;
  // Sum and count of the emitted classes' probabilities.
  float confidence_sum = 0.0f;
  std::uint32_t emitted = 0;

  bool operator==(const DecodedText&) const = default;
};

// At every step the most probable class that `allowed` admits (the lower index on a tie,
// 0 when none is admitted); a class is emitted when it differs from the previous step's
// and is not the blank.
DecodedText greedy_ctc_decode(const RecognitionMatrix& matrix, const std::vector<std::string>& charset,
                              const std::vector<bool>& allowed);

// Whether a decoded line is worth keeping: something emitted, a non-blank text and a mean
// emitted probability of at least `min_confidence`.
bool is_confident_line(const DecodedText& decoded, float min_confidence);

}  // namespace tavrin::paddle
