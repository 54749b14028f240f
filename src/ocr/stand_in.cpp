#include "ocr/stand_in.h"

namespace tavrin {

bool may_stand_for(const Candidate& first, const Candidate& other) {
  return other.bbox == first.bbox || other.centre_distance < first.centre_distance;
}

}  // namespace tavrin
