/*
 * Plays the Discord side of the socket on a background thread. The constructor binds and listens,
 * then starts serve(), which polls the listener and at most one client and hands received bytes to
 * handle_bytes(). That cuts the stream into frames, records each under the mutex and only then
 * sends the responder's answer, so a client holding a reply can rely on its frame being listed.
 */
#include "fake_discord_peer.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tavrin::testing {

// The announced length is written as given, even if it differs from the body, which lets tests
// fake cut-off or oversized frames. Lowest byte first: 300 becomes 44, 1, 0, 0.
std::vector<std::uint8_t> raw_frame(std::uint32_t op, std::string_view body, std::uint32_t announced_length) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t value : {op, announced_length}) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

std::vector<std::uint8_t> raw_frame(std::uint32_t op, std::string_view body) {
  return raw_frame(op, body, static_cast<std::uint32_t>(body.size()));
}

std::string command_reply_for(const PeerFrame& frame) {
  // Throws if the body isn't JSON. A missing cmd or nonce is answered as an empty string.
  auto request = nlohmann::json::parse(frame.body);
  return nlohmann::json{{"cmd", request.value("cmd", "")},
                        {"data", nlohmann::json::object()},
                        {"evt", nullptr},
                        {"nonce", request.value("nonce", "")}}
      .dump();
}

PeerAnswer well_behaved(const PeerFrame& frame) {
  if (frame.op == 0) return {raw_frame(1, R"({"cmd":"DISPATCH","data":{"v":1},"evt":"READY"})")};
  if (frame.op == 1) return {raw_frame(1, command_reply_for(frame))};
  return {};
}

FakeDiscordPeer::FakeDiscordPeer(std::filesystem::path socket_path, PeerResponder responder)
    : path_(std::move(socket_path)), responder_(std::move(responder)) {
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path_.c_str(), sizeof(address.sun_path) - 1);
  // bind fails if the path already exists, so a leftover file has to go first.
  std::filesystem::remove(path_);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(listener_, 4) != 0) {
    throw std::runtime_error("fake Discord peer could not listen on " + path_.string());
  }
  // Started last, when the socket is already listening, so a client can connect as soon as the
  // constructor returns.
  thread_ = std::thread([this] { serve(); });
}

FakeDiscordPeer::~FakeDiscordPeer() {
  // The thread sees the flag after at most one 20 ms poll, and is joined before the listener it
  // uses is closed.
  stop_ = true;
  thread_.join();
  ::close(listener_);
  std::filesystem::remove(path_);
}

std::vector<PeerFrame> FakeDiscordPeer::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

bool FakeDiscordPeer::wait_for_frames(std::size_t count) const {
  // 500 rounds of 10 ms, so about 5 s before giving up.
  for (int i = 0; i < 500; ++i) {
    if (frames().size() >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

void FakeDiscordPeer::serve() {
  int client = -1;
  int connection = -1;
  std::vector<std::uint8_t> pending;
  while (!stop_) {
    pollfd watched[2] = {{listener_, POLLIN, 0}, {client, POLLIN, 0}};
    if (::poll(watched, client >= 0 ? 2 : 1, 20) <= 0) continue;
    if (watched[0].revents & POLLIN) {
      if (client >= 0) ::close(client);
      client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      ++connection;
      // A half-received frame from the previous client must not be joined to the new one's bytes.
      pending.clear();
      continue;
    }
    // A hang-up is read as well, since recv returning 0 is what marks the client as closed.
    if (client < 0 || !(watched[1].revents & (POLLIN | POLLHUP))) continue;
    std::uint8_t buffer[4096];
    ssize_t got = ::recv(client, buffer, sizeof(buffer), 0);
    bool closed = got <= 0;
    if (!closed) {
      pending.insert(pending.end(), buffer, buffer + got);
      handle_bytes(connection, pending, client, closed);
    }
    if (closed) {
      ::close(client);
      client = -1;
    }
  }
  if (client >= 0) ::close(client);
}

void FakeDiscordPeer::handle_bytes(int connection, std::vector<std::uint8_t>& pending, int client, bool& closed) {
  while (pending.size() >= 8 && !closed) {
    auto u32 = [&](std::size_t at) {
      return std::uint32_t{pending[at]} | std::uint32_t{pending[at + 1]} << 8 | std::uint32_t{pending[at + 2]} << 16 |
             std::uint32_t{pending[at + 3]} << 24;
    };
    std::uint32_t length = u32(4);
    // An incomplete frame stays in pending until more bytes arrive; several complete ones are
    // handled in one call.
    if (pending.size() < 8 + length) return;
    PeerFrame frame{connection, u32(0), std::string(pending.begin() + 8, pending.begin() + 8 + length)};
    pending.erase(pending.begin(), pending.begin() + 8 + length);
    {
      std::lock_guard lock(mutex_);
      frames_.push_back(frame);
    }
    // Runs on the peer's thread and outside the lock, so a slow responder doesn't block frames().
    PeerAnswer answer = responder_(frame);
    // Without MSG_NOSIGNAL, a client that has already left would end the test process with
    // SIGPIPE.
    if (!answer.bytes.empty()) ::send(client, answer.bytes.data(), answer.bytes.size(), MSG_NOSIGNAL);
    closed = answer.close_after;
  }
}

}  // namespace tavrin::testing
