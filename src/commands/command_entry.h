#pragma once
// Small pieces every command list uses: the entry makers and the rejection of a failed read.

#include <string>

#include "commands/dispatcher.h"

namespace tavrin::commands {

inline CommandEntry sync(std::string name, Prepare prepare) {
  return {std::move(name), RunMode::Sync, std::move(prepare)};
}
inline CommandEntry task(std::string name, Prepare prepare) {
  return {std::move(name), RunMode::Task, std::move(prepare)};
}

// What a Prepare returns when one of its reads failed:
//   auto id_read = context.args().string("id");
//   if (!id_read) return rejection(id_read);
template <class T>
tl::unexpected<std::string> rejection(const Arg<T>& failed_read) {
  return tl::unexpected<std::string>(failed_read.error());
}

}  // namespace tavrin::commands
