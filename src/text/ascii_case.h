#pragma once
// Case rules for names and key combinations: only A to Z change case; every other byte,
// UTF-8 sequences included, stays as it is.

#include <string>
#include <string_view>

namespace tavrin::text {

char ascii_lower(char c);
std::string ascii_lower(std::string_view text);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

}  // namespace tavrin::text
