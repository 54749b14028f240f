/*
 * Reads a user id, with max_user_id as the upper bound.
 */
#include "detect/user_id.h"

#include "json/value_readers.h"

namespace tavrin {

Result<std::uint64_t> read_user_id(const json::Node& node) {
  return json::read_unsigned(node, max_user_id, "a user id up to 9007199254740991");
}

}  // namespace tavrin
