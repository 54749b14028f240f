#pragma once

#include <string>

#include "image/rect.h"

namespace tavrin {

// One line of text the recogniser read: the decoded text and its detection box in
// capture-region pixels.
struct OcrLine {
  std::string text;
  Rect box;

  bool operator==(const OcrLine&) const = default;
};

}  // namespace tavrin
