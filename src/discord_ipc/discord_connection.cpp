/*
 * Keeps one pipe connection to Discord and runs requests over it one after another. Showing an
 * activity connects first when needed, sends the request and waits for the reply with the matching
 * nonce; a failure there closes the stream, so the next call starts with a new handshake. The
 * stream pointer is the whole connection state: null means closed. Nothing here locks, so calls
 * must not overlap.
 */
#include "discord_ipc/discord_connection.h"

#include <optional>

#include "discord_ipc/activity_request.h"
#include "discord_ipc/frame_io.h"
#include "text/utf8.h"

namespace tavrin::discord_ipc {
namespace {

// The type checks come before the access because a peer may send any JSON: get_ref throws on a
// value that is not a string. A missing key or a wrong type simply counts as no match.
bool member_is(const nlohmann::json& value, const char* key, std::string_view text) {
  if (!value.is_object()) return false;
  auto found = value.find(key);
  return found != value.end() && found->is_string() && found->get_ref<const std::string&>() == text;
}

// The `data.message` text of a refusal, when it carries one. The peer chooses it: only
// its first characters are kept, for the status and the log.
std::optional<std::string> refusal_message(const nlohmann::json& reply) {
  if (!reply.is_object()) return std::nullopt;
  auto data = reply.find("data");
  if (data == reply.end() || !data->is_object()) return std::nullopt;
  auto message = data->find("message");
  if (message == data->end() || !message->is_string()) return std::nullopt;
  return text::take_chars(message->get_ref<const std::string&>(), max_peer_text_chars);
}

}  // namespace

IpcResult<void> DiscordConnection::connect() {
  std::unique_ptr<platform::LocalStream> stream;
  for (int i = 0; i < pipe_count && !stream; ++i) stream = connector_->connect("discord-ipc-" + std::to_string(i));
  if (!stream) return ipc_failure(discord_not_open);

  // Until the handshake succeeds the stream is only a local variable, so a failure sends the close
  // frame, drops the stream on return and leaves stream_ as it was.
  auto fail_closing = [&](std::string text) -> IpcResult<void> {
    send_close(*stream);
    return tl::unexpected(std::move(text));
  };
  if (auto written = write_frame(*stream, Op::Handshake, handshake_body()); !written)
    return fail_closing(written.error());
  auto reply = read_frame(*stream, std::chrono::steady_clock::now() + reply_timeout_);
  if (!reply) return fail_closing(reply.error());
  // Any first frame other than READY counts as a refusal, reported in the peer's own words if it
  // gave some and with the fixed text otherwise.
  if (!member_is(reply->body, "evt", "READY")) {
    return fail_closing(refusal_message(reply->body).value_or(std::string(discord_refused_connection)));
  }
  stream_ = std::move(stream);
  return {};
}

IpcResult<void> DiscordConnection::show_activity(const presence::PresenceUpdate& activity, std::uint64_t start_time,
                                                 std::uint64_t counter) {
  if (!is_open()) {
    if (auto connected = connect(); !connected) return connected;
  }
  // The counter makes the nonce, so 7 gives "jix-7". Callers need a new counter for each request,
  // or a late reply to an earlier one could be taken for this one's.
  auto reply = ipc_request(set_activity_request(activity, start_time, pid_), "jix-" + std::to_string(counter));
  std::string error;
  if (!reply) {
    error = reply.error();
  } else if (member_is(*reply, "evt", "ERROR")) {
    error = refusal_message(*reply).value_or(std::string(discord_refused_activity));
  } else {
    return {};
  }
  // Reached after a refusal as well as a broken or silent pipe. Closing also discards any reply
  // still on its way, which a later request would otherwise have to read past.
  close_stream();
  return tl::unexpected(std::move(error));
}

IpcResult<nlohmann::json> DiscordConnection::ipc_request(nlohmann::json request, const std::string& nonce) {
  if (!is_open()) return ipc_failure(discord_closed);
  request["nonce"] = nonce;
  if (auto written = write_frame(*stream_, Op::Frame, request); !written) return tl::unexpected(written.error());
  // Set once, outside the loop, so unrelated frames can't prolong the wait: with 3000 ms, a frame
  // that arrives after 2900 ms leaves 100 ms for the real reply.
  const auto deadline = std::chrono::steady_clock::now() + reply_timeout_;
  for (;;) {
    auto frame = read_frame(*stream_, deadline);
    if (!frame) return tl::unexpected(frame.error());
    if (member_is(frame->body, "nonce", nonce)) return std::move(frame->body);
  }
}

void DiscordConnection::clear_activity() {
  if (!is_open()) return;
  (void)ipc_request(clear_activity_request(pid_), "jix-clear");
  // Closes whether or not the clear was answered; with a silent peer the call takes up to the
  // reply timeout before it gets here.
  close_stream();
}

void DiscordConnection::close() {
  if (is_open()) close_stream();
}

void DiscordConnection::close_stream() {
  if (!stream_) return;
  send_close(*stream_);
  stream_.reset();
}

}  // namespace tavrin::discord_ipc
