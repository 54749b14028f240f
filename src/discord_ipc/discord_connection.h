#pragma once
// The client of the Discord desktop client's local pipe: one connection, owned by the
// presence worker, with one request at a time.

#include <chrono>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "discord_ipc/ipc_error_texts.h"
#include "platform/local_stream.h"
#include "presence/activity_link.h"

namespace tavrin::discord_ipc {

// The ten endpoint names are tried in order: "discord-ipc-0" to "discord-ipc-9".
inline constexpr int pipe_count = 10;

class DiscordConnection final : public presence::ActivityLink {
 public:
  static constexpr std::chrono::milliseconds default_reply_timeout{3000};

  DiscordConnection(std::unique_ptr<platform::LocalStreamConnector> connector, std::int64_t pid,
                    std::chrono::milliseconds reply_timeout = default_reply_timeout)
      : connector_(std::move(connector)), pid_(pid), reply_timeout_(reply_timeout) {}
  ~DiscordConnection() override = default;

  bool is_open() const override { return stream_ != nullptr; }
  // Opens the first pipe that accepts and performs the handshake.
  IpcResult<void> connect();
  IpcResult<void> show_activity(const presence::PresenceUpdate& activity, std::uint64_t start_time,
                                std::uint64_t counter) override;
  void clear_activity() override;
  void close() override;

  // Sends `request` with `nonce` added and waits for the reply carrying that nonce;
  // other frames that arrive meanwhile are dropped.
  IpcResult<nlohmann::json> ipc_request(nlohmann::json request, const std::string& nonce);

 private:
  void close_stream();

  std::unique_ptr<platform::LocalStreamConnector> connector_;
  std::int64_t pid_;
  std::chrono::milliseconds reply_timeout_;
  std::unique_ptr<platform::LocalStream> stream_;
};

}  // namespace tavrin::discord_ipc
