/*
 * Builds one candidate's JSON object with its keys in the order written here, which ordered_json
 * keeps; both floats go through shortest_float_number because widening 0.82f to double would print
 * extra digits.
 */
#include "ocr/candidate_json.h"

#include "capture/display_info_json.h"
#include "json/float_number.h"

namespace tavrin {

nlohmann::ordered_json candidate_json(const Candidate& candidate) {
  return nlohmann::ordered_json{{"username", candidate.username},
                                {"raw", candidate.raw},
                                {"bbox", rect_json(candidate.bbox)},
                                {"centreDistance", json::shortest_float_number(candidate.centre_distance)},
                                {"fromMention", candidate.from_mention},
                                {"score", json::shortest_float_number(candidate.score)}};
}

}  // namespace tavrin
