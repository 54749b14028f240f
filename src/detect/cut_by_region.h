#pragma once
// Whether the capture region may have cut a name: what is left of "Mango_Thorn37" past the
// region's right side is the whole name of another player.

#include "image/rect.h"
#include "image/rgb_image.h"

namespace tavrin::detect {

// The text in `box` may go on past the left or right side of `region`: the box reaches
// the side or stops up to three pixels short of it (the detector's map fades at the
// border, and a side that falls between two glyphs leaves the space between them clear
// beside the box), or ink of the text's colour lies in the region's outermost columns
// beside it, within the box's inner rows. The detector finds no text in a glyph the side
// cuts through, so the box of "OliveAcorn12" cut in its "2" ends a few pixels short of
// the side while what is left of the "2" lies against it. Ink counts only on a side no
// farther from the box than its height: past that gap it is not of the same name.
bool may_be_cut_by_region(const Rect& box, const RgbImage& region);

}  // namespace tavrin::detect
