#pragma once
// Which candidates may stand for the name under the cursor. A capture points at one name:
// the first candidate. A later one may stand in for it when it reads the same text (the
// same box: the glued form of a joined pair, the other form of a repaired line), reads more
// of it (a box holding its box: the word joined with its neighbour, tried only after the
// word itself) or lies nearer the cursor. A run of it where the recogniser nearly read a
// break ("Larch38" of "arrestedLarch38", two words run together) may stand in when the cursor
// is on that run. A neighbour's name or a rank line is another player, even when it is read
// more exactly or is somebody's account: a wrong player is worse than none.

#include <cstdint>

#include "ocr/candidate.h"

namespace tavrin {

// `other` has the box of `first` or a box holding it, its box is strictly nearer the
// cursor, or it is a run of `first` as near the cursor as `first`.
bool may_stand_for(const Candidate& first, const Candidate& other);

// How many region pixels the candidate's box lies from the cursor (`centre_distance` is
// over the region's diagonal).
float pixels_from_cursor(const Candidate& candidate, std::uint32_t region_width, std::uint32_t region_height);

// The cursor rests on the candidate's box, or no farther from it than a quarter of its
// height and no more than an eighth of it above or below: the detector's box already pads
// the glyphs, so half a box away is the middle of the next line, and a cursor on a name is
// level with its box (the recogniser's steps may end a word a little short of its glyphs,
// not of its rows). A candidate farther away is another line, the one pointed at was not read
// (too faint, too blurred), and its account is not the pointed player's. `region_width` and
// `region_height` are the capture region's, whose diagonal `centre_distance` is measured in.
bool is_pointed_at(const Candidate& candidate, std::uint32_t region_width, std::uint32_t region_height);

}  // namespace tavrin
