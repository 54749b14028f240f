#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "image/rect.h"

namespace tavrin {

// A name character the recogniser considered at one character's place, with its
// probability there.
struct ClassChoice {
  char character = 0;
  float probability = 0.0f;

  bool operator==(const ClassChoice&) const = default;
};

inline constexpr std::size_t max_char_choices = 4;

// The name characters most probable where one character was read, most probable first (the
// character read among them); at most `max_char_choices`. Empty when not known.
using CharChoices = std::vector<ClassChoice>;

// One word of a line: a run of name characters between blanks or punctuation, and the part
// of the line's box it was read in.
struct OcrWord {
  std::string text;
  Rect box;
  // One per character of `text`.
  std::vector<CharChoices> choices;
  // Where the recogniser nearly read a break inside the word (two words of a small face run
  // together: "arrestedLarch38"), the word's runs between those places, left to right, each
  // with its own box and choices; empty when there is no such place.
  std::vector<OcrWord> parts;

  bool operator==(const OcrWord&) const = default;
};

// One line of text the recogniser read: the decoded text (blanks and punctuation included),
// its detection box in capture-region pixels and its words, left to right.
struct OcrLine {
  std::string text;
  Rect box;
  std::vector<OcrWord> words;
  // Read across two neighbouring boxes of one row as one line (`box` is their union).
  bool spans_two_boxes = false;

  bool operator==(const OcrLine&) const = default;
};

}  // namespace tavrin
