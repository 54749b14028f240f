/*
 * Compares progress messages by their payload and writes each as a compact JSON object.
 */
#include "updates/update_progress.h"

#include <nlohmann/json.hpp>

namespace tavrin::updates {

bool operator==(const DownloadStarted& a, const DownloadStarted& b) { return a.total == b.total; }
bool operator==(const DownloadProgress& a, const DownloadProgress& b) { return a.downloaded == b.downloaded; }
bool operator==(const Installing&, const Installing&) { return true; }

// ordered_json keeps insertion order, so "event" comes first in the text. The last branch takes
// whatever is not started or progress, so a new alternative in the variant needs its own branch.
std::string to_json_text(const UpdateProgress& message) {
  nlohmann::ordered_json out;
  if (auto* started = std::get_if<DownloadStarted>(&message)) {
    out["event"] = "started";
    out["total"] = started->total ? nlohmann::ordered_json(*started->total) : nlohmann::ordered_json(nullptr);
  } else if (auto* progress = std::get_if<DownloadProgress>(&message)) {
    out["event"] = "progress";
    out["downloaded"] = progress->downloaded;
  } else {
    out["event"] = "installing";
  }
  return out.dump();
}

}  // namespace tavrin::updates
