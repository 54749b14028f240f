#pragma once
// The recogniser's classes: class 0 is the CTC blank, then one class per line of the
// character list, then a blank space.

#include <string>
#include <string_view>
#include <vector>

namespace tavrin::paddle {

// The lines of `text`: split at line feeds, a carriage return before a line feed goes with
// it, a final line feed adds no entry, empty lines inside stay, nothing is trimmed.
std::vector<std::string> split_lines(std::string_view text);

// "", every line, " ".
std::vector<std::string> build_charset(std::string_view charset_text);

// Class 0 always; any other class only when it is exactly one of `allowed`'s characters.
std::vector<bool> allowed_class_mask(const std::vector<std::string>& charset, std::string_view allowed);

// The classes that end a word: blanks and punctuation, one character each. A name holds none
// of them ("_" and "@" are name characters), so wherever one is read a name stops.
std::vector<bool> word_break_mask(const std::vector<std::string>& charset);

}  // namespace tavrin::paddle
