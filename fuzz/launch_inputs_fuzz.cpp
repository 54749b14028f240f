// What a later launch hands the running instance is outside input: any process of the
// same user can connect and send any bytes, cut anywhere. The hand-over receiver must
// never crash; the arguments it yields, and any argument list, go through the deep-link
// handling, which must never throw; versions (the running one, a manifest's) must parse
// or be refused, print back as written and order consistently.

#include <compare>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app_config/app_config.h"
#include "platform/deep_links.h"
#include "platform/fake/recording_event_emitter.h"
#include "platform/linux/handover_message.h"
#include "updates/semantic_version.h"

namespace {

using namespace tavrin;

void announce(const std::vector<std::string>& args) {
  platform::fake::RecordingEventEmitter events;
  platform::DeepLinks links({"jix"}, events);
  links.handle_arguments(args, /*announce=*/false);
  links.handle_arguments(args, /*announce=*/true);
  for (const auto& event : events.events()) {
    if (event.event != platform::deep_link_event || event.json_payload.empty()) std::abort();
  }
}

void receive_handover(std::string_view bytes) {
  // Cut where the first byte says, as a connection may deliver it.
  const std::size_t cut = bytes.empty() ? 0 : static_cast<unsigned char>(bytes[0]) % (bytes.size() + 1);
  platform::linux_desktop::HandoverReceiver receiver;
  using Progress = platform::linux_desktop::HandoverReceiver::Progress;
  Progress progress = receiver.add(bytes.substr(0, cut));
  if (progress == Progress::Partial) progress = receiver.add(bytes.substr(cut));
  if (progress != Progress::Complete) return;
  const auto& handover = receiver.handover();
  if (!handover || handover->args.size() > platform::linux_desktop::max_handover_args) std::abort();
  announce(handover->args);
  // What was taken can be handed over again.
  if (!platform::linux_desktop::encode_handover(*handover)) std::abort();
}

void order_versions(std::string_view text) {
  auto newline = text.find('\n');
  std::string_view first = text.substr(0, newline);
  std::string_view second = newline == std::string_view::npos ? first : text.substr(newline + 1);
  auto a = updates::parse_semantic_version(first);
  auto b = updates::parse_semantic_version(second);
  if (a && updates::to_string(*a) != first) std::abort();
  if (a && b) {
    const auto ab = updates::precedence(*a, *b);
    const auto ba = updates::precedence(*b, *a);
    if ((ab < 0) != (ba > 0) || (ab == 0) != (ba == 0)) std::abort();
    if (updates::is_newer_release(*a, *b) != (ab < 0)) std::abort();
    if (updates::precedence(*a, *a) != 0) std::abort();
  }
  (void)app_config::parse_version(first);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  receive_handover(bytes);
  // The bytes as an argument list, split at NUL as a command line is.
  std::vector<std::string> args;
  for (std::size_t start = 0; start <= bytes.size();) {
    auto end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    args.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  announce(args);
  order_versions(bytes);
  return 0;
}
