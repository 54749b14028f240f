#pragma once
// The messages of the installer's progress channel, in the order they are sent:
// started with the first block, progress after every block, installing at the end.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

namespace tavrin::updates {

struct DownloadStarted {
  std::optional<std::uint64_t> total;  // as the server announced it
};
struct DownloadProgress {
  std::uint64_t downloaded = 0;  // running total
};
struct Installing {};

using UpdateProgress = std::variant<DownloadStarted, DownloadProgress, Installing>;

bool operator==(const DownloadStarted& a, const DownloadStarted& b);
bool operator==(const DownloadProgress& a, const DownloadProgress& b);
bool operator==(const Installing&, const Installing&);

// {"event":"started","total":N|null}, {"event":"progress","downloaded":N}, {"event":"installing"}
std::string to_json_text(const UpdateProgress& message);

// Delivers one message; one that cannot be delivered is dropped by the channel.
using ProgressSink = std::function<void(const UpdateProgress&)>;

}  // namespace tavrin::updates
