#pragma once
// Greedy CTC decoding of the recogniser's per-step class probabilities, restricted to the
// classes a name may use, with blanks and punctuation read as the breaks between words.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ocr/ocr_line.h"

namespace tavrin::paddle {

// Batch 0 of a [N, T, C] float output.
struct RecognitionMatrix {
  std::span<const float> values;
  std::uint32_t steps = 0;
  std::uint32_t classes = 0;
};

float prob_at(const RecognitionMatrix& matrix, std::uint32_t step, std::uint32_t class_index);

// How one character of a word was read.
struct CharReading {
  // The steps it was read over, both included.
  std::uint32_t first_step = 0;
  std::uint32_t last_step = 0;
  // The highest probability a break had at a step between it and the next character (0 for
  // the last). The recogniser often passes over the blank between two words of a small face,
  // but still gives it weight there.
  float break_after = 0.0f;

  bool operator==(const CharReading&) const = default;
};

// One run of name characters between two breaks, and the steps it was read in.
struct DecodedWord {
  std::string text;
  std::uint32_t first_step = 0;
  // The last step of its last character, included.
  std::uint32_t last_step = 0;
  // One per character of `text`.
  std::vector<CharChoices> choices;
  // One per character of `text`.
  std::vector<CharReading> chars;

  bool operator==(const DecodedWord&) const = default;
};

struct DecodedText {
  // Everything emitted, breaks included.
  std::string text;
  // Sum and count of the emitted classes' probabilities.
  float confidence_sum = 0.0f;
  std::uint32_t emitted = 0;
  std::vector<DecodedWord> words;

  bool operator==(const DecodedText&) const = default;
};

// At every step the most probable class that `allowed` admits (the lower index on a tie,
// 0 when none is admitted), unless a class that `breaks` marks is more probable still:
// then the step is that break. A class is emitted when it differs from the previous step's
// and is not the blank; the words are the runs of admitted classes between breaks. An empty
// `breaks` marks no class.
DecodedText greedy_ctc_decode(const RecognitionMatrix& matrix, const std::vector<std::string>& charset,
                              const std::vector<bool>& allowed, const std::vector<bool>& breaks = {});

// Whether a decoded line is worth keeping: something emitted, a non-blank text and a mean
// emitted probability of at least `min_confidence`.
bool is_confident_line(const DecodedText& decoded, float min_confidence);

}  // namespace tavrin::paddle
