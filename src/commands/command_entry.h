#pragma once
// Small pieces every command list uses: the entry makers and the reader unpacking macro.

#include <string>

#include "commands/dispatcher.h"

namespace tavrin::commands {

inline CommandEntry sync(std::string name, Prepare prepare) { return {std::move(name), RunMode::Sync, std::move(prepare)}; }
inline CommandEntry task(std::string name, Prepare prepare) { return {std::move(name), RunMode::Task, std::move(prepare)}; }

}  // namespace tavrin::commands

// Unpacks a reader's result or returns its rejection from the enclosing Prepare.
#define TAVRIN_READ(var, expr)                                \
  auto var##_read = (expr);                                   \
  if (!var##_read) return tl::unexpected(var##_read.error()); \
  auto var = std::move(*var##_read)
