#pragma once
// Fields held as 32-bit floats (scores, distances, scale factors) go into JSON as the
// float's exact value, which the text writer (json_text.h) prints in the float's
// shortest form: 0.82, not 0.8199999928474426. A value that is not finite becomes null.

#include <nlohmann/json.hpp>
#include <string>

namespace tavrin::json {

// The float as a JSON value: its exact value as a number, or null when not finite.
nlohmann::ordered_json float_value(float value);

// The shortest decimal text that reads back as the same float, with ".0" added when it
// would otherwise look like an integer ("1.0", "0.82", "1e-05"). Only for finite values.
std::string float_text(float value);

// Whether a JSON number holds exactly a float's value, so that it is written as one.
bool holds_float_exactly(double value);

// For JSON written by nlohmann's own dump(): the number its shortest decimal text reads
// as (0.82, not 0.8199999928474426); a whole value stays a floating-point number holding
// the float's value (2.0, not 2). Null when not finite.
nlohmann::ordered_json shortest_float_number(float value);

}  // namespace tavrin::json
