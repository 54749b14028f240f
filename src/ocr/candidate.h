#pragma once

#include <string>
#include <vector>

#include "image/rect.h"
#include "ocr/ocr_line.h"

namespace tavrin {

// One possible player name read from the screen, with its ranking score.
struct Candidate {
  // The name as it would be looked up (the roster's or the platform's form once matched).
  std::string username;
  // The recognised text it came from; two texts joined by a blank for a joined name.
  std::string raw;
  // The text box, in capture-region pixels.
  Rect bbox;
  // Distance from the cursor to the nearest point of the box (0 inside it) over the
  // region's diagonal.
  float centre_distance = 0.0f;
  // The text began with "@".
  bool from_mention = false;
  float score = 0.0f;
  // One per character of `username` where the recogniser's choices for it are known (the
  // name as read); empty otherwise.
  std::vector<CharChoices> choices;
  // How many rows of pixels the cursor lies above or below the box; 0 when level with it.
  float rows_from_cursor = 0.0f;
  // For a run of a word the recogniser read without the break it nearly read in it
  // ("Larch38" of "arrestedLarch38"), that word as a name (its `username`); empty otherwise.
  std::string part_of;

  bool operator==(const Candidate&) const = default;
};

}  // namespace tavrin
