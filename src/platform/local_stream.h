#pragma once
// A connected local byte stream to another program on this machine (a Unix socket on
// Linux), and the connector that opens one by its endpoint name.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <tl/expected.hpp>

namespace tavrin::platform {

using Deadline = std::chrono::steady_clock::time_point;

enum class StreamFailure {
  Closed,    // the peer went away or the stream failed
  TimedOut,  // nothing arrived before the deadline
};

class LocalStream {
 public:
  virtual ~LocalStream() = default;
  // Writes every byte, in one piece when the system allows; false when the peer is
  // gone or the write failed (a closed peer never raises a signal).
  virtual bool write_all(std::span<const std::uint8_t> bytes) = 0;
  // Waits until bytes are waiting or the deadline passes, then reads what is waiting,
  // at most `into.size()` bytes. Never blocks past the deadline.
  virtual tl::expected<std::size_t, StreamFailure> read_some(std::span<std::uint8_t> into, Deadline deadline) = 0;
};

class LocalStreamConnector {
 public:
  virtual ~LocalStreamConnector() = default;
  // Opens an existing endpoint by name (nothing is created); nullptr when none accepts.
  virtual std::unique_ptr<LocalStream> connect(std::string_view name) = 0;
};

}  // namespace tavrin::platform
