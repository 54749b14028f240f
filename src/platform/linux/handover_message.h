#pragma once
// What a later launch hands to the running instance: its working folder and arguments,
// as a 4-byte big-endian length and a JSON body {"cwd": ..., "args": [...]} of at most
// 64 KiB. The running instance answers one byte, 1, once it has taken the launch.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace tavrin::platform::linux_desktop {

inline constexpr std::size_t max_handover_bytes = 64 * 1024;
inline constexpr std::size_t max_handover_args = 256;
inline constexpr char handover_taken = 1;

struct Handover {
  std::filesystem::path working_folder;
  std::vector<std::string> args;
};

// The whole message, length first; fails when the body would exceed the limit.
Result<std::string> encode_handover(const Handover& handover);

// Collects a message as its bytes arrive, in pieces of any size.
class HandoverReceiver {
 public:
  enum class Progress { Partial, Complete, Invalid };

  Progress add(std::string_view bytes);
  // The launch, once `add` has said Complete.
  const std::optional<Handover>& handover() const { return handover_; }

 private:
  Progress judge();

  std::string received_;
  std::optional<Handover> handover_;
};

}  // namespace tavrin::platform::linux_desktop
