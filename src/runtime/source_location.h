#pragma once
// Where a call was written. std::source_location is not available to every compiler
// the project builds with (clang 14 over libstdc++ 12 lacks it); clang has the builtins.

#include <cstdint>
#if !defined(__clang__)
#include <source_location>
#endif

namespace tavrin::runtime {

struct SourceLocation {
  const char* file = "";
  std::uint_least32_t line = 0;
  std::uint_least32_t column = 0;

#if defined(__clang__)
  static constexpr SourceLocation current(const char* file = __builtin_FILE(),
                                          std::uint_least32_t line = __builtin_LINE(),
                                          std::uint_least32_t column = __builtin_COLUMN()) {
    return {file, line, column};
  }
#else
  static constexpr SourceLocation current(std::source_location where = std::source_location::current()) {
    return {where.file_name(), where.line(), where.column()};
  }
#endif
  constexpr const char* file_name() const { return file; }
};

}  // namespace tavrin::runtime
