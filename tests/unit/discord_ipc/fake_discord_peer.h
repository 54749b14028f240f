#pragma once
// A stand-in for the Discord desktop client: listens on a Unix socket, records every
// frame it receives byte for byte and answers through a test's responder.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin::testing {

struct PeerFrame {
  int connection = 0;  // 0 for the first accepted connection, then 1, ...
  std::uint32_t op = 0;
  std::string body;
};

struct PeerAnswer {
  std::vector<std::uint8_t> bytes;  // sent back as they are
  bool close_after = false;
};

using PeerResponder = std::function<PeerAnswer(const PeerFrame& frame)>;

// Raw frame bytes: op and length little-endian, then the body as given.
std::vector<std::uint8_t> raw_frame(std::uint32_t op, std::string_view body, std::uint32_t announced_length);
std::vector<std::uint8_t> raw_frame(std::uint32_t op, std::string_view body);
// The reply Discord gives a command: the request's nonce with `evt` null.
std::string command_reply_for(const PeerFrame& frame);
// READY to the handshake, a plain reply to every command, nothing to a close frame.
PeerAnswer well_behaved(const PeerFrame& frame);

class FakeDiscordPeer {
 public:
  FakeDiscordPeer(std::filesystem::path socket_path, PeerResponder responder = well_behaved);
  ~FakeDiscordPeer();
  FakeDiscordPeer(const FakeDiscordPeer&) = delete;
  FakeDiscordPeer& operator=(const FakeDiscordPeer&) = delete;

  std::vector<PeerFrame> frames() const;
  // Waits (bounded) until `count` frames have arrived.
  bool wait_for_frames(std::size_t count) const;

 private:
  void serve();
  void handle_bytes(int connection, std::vector<std::uint8_t>& pending, int client, bool& closed);

  std::filesystem::path path_;
  PeerResponder responder_;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<PeerFrame> frames_;
  std::thread thread_;
};

}  // namespace tavrin::testing
