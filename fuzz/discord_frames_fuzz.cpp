// What the Discord client sends back is outside input: any bytes, cut anywhere. Reading
// frames from it must never crash, never read past what arrived, and give only the
// client's own error texts. The bodies also go through the presence-update reader.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "discord_ipc/frame_io.h"
#include "presence/presence_update.h"

namespace {

// A stream that hands out the fuzzer's bytes in pieces of the given sizes, then closes.
class ScriptedStream final : public tavrin::platform::LocalStream {
 public:
  ScriptedStream(const std::uint8_t* data, std::size_t size) : data_(data, size) {}
  bool write_all(std::span<const std::uint8_t>) override { return true; }
  tl::expected<std::size_t, tavrin::platform::StreamFailure> read_some(std::span<std::uint8_t> into,
                                                                       tavrin::platform::Deadline) override {
    if (data_.empty()) return tl::unexpected(tavrin::platform::StreamFailure::Closed);
    std::size_t piece = std::min<std::size_t>({into.size(), data_.size(), std::size_t{1} + data_[0] % 97});
    std::copy_n(data_.begin(), piece, into.begin());
    data_ = data_.subspan(piece);
    return piece;
  }

 private:
  std::span<const std::uint8_t> data_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavrin::discord_ipc;
  ScriptedStream stream(data, size);
  for (int frames = 0; frames < 16; ++frames) {
    auto frame = read_frame(stream, tavrin::platform::Deadline::max());
    if (!frame) {
      const std::string& error = frame.error();
      if (error != discord_closed && error != discord_unexpected) std::abort();
      break;
    }
    auto update = tavrin::presence::presence_update_from_text(frame->body.dump());
    if (update && !frame->body.is_object()) std::abort();
  }
  tavrin::presence::presence_update_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
