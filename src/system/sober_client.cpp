/*
 * Compares whole names, so "sober2" does not match although it begins with "sober".
 */
#include "system/sober_client.h"

#include "text/ascii_case.h"

namespace tavrin::system {

bool names_sober(std::string_view name) {
  return text::equal_ignoring_ascii_case(name, "sober") || text::equal_ignoring_ascii_case(name, "org.vinegarhq.Sober");
}

}  // namespace tavrin::system
