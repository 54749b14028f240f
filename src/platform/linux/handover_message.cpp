/*
 * Encodes a launch as one length-prefixed JSON message and rebuilds it on the receiving end.
 * Received bytes gather in one buffer that is judged afresh after each piece, and the body is
 * parsed only once its full announced length is there.
 */
#include "platform/linux/handover_message.h"

#include <nlohmann/json.hpp>

#include "json/parse_value.h"

namespace tavrin::platform::linux_desktop {
namespace {

constexpr std::size_t header_size = 4;

std::size_t announced_length(std::string_view header) {
  // Goes through unsigned char because a plain char may be signed, and a byte from 0x80 up would
  // then spread ones over the higher bits. Bytes 0, 0, 1, 2 give 258.
  auto byte = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(header[i])); };
  return (byte(0) << 24) | (byte(1) << 16) | (byte(2) << 8) | byte(3);
}

std::optional<Handover> parse_handover(std::string_view body) {
  auto parsed = json::parse_value(body);
  if (!parsed) return std::nullopt;
  const nlohmann::json& message = *parsed;
  if (!message.is_object() || !message.contains("args") || !message["args"].is_array()) return std::nullopt;
  Handover handover;
  // A missing or non-string folder leaves the path empty, while a bad argument below rejects the
  // whole message.
  if (message.contains("cwd") && message["cwd"].is_string())
    handover.working_folder = message["cwd"].get<std::string>();
  for (const auto& arg : message["args"]) {
    if (!arg.is_string() || handover.args.size() >= max_handover_args) return std::nullopt;
    handover.args.push_back(arg.get<std::string>());
  }
  return handover;
}

}  // namespace

Result<std::string> encode_handover(const Handover& handover) {
  nlohmann::json message{{"cwd", handover.working_folder.string()}, {"args", handover.args}};
  // Paths and arguments may hold bytes that are not UTF-8; with the default handler dump would
  // throw on them, so they become replacement characters.
  std::string body = message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (body.size() > max_handover_bytes)
    return fail(AppError::runtime("the launch arguments are too long to hand over"));
  std::string out;
  out.reserve(header_size + body.size());
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<char>((body.size() >> shift) & 0xff));
  out += body;
  return out;
}

HandoverReceiver::Progress HandoverReceiver::add(std::string_view bytes) {
  // A completed receiver takes no more bytes, but the launch it holds stays readable.
  if (handover_) return Progress::Invalid;
  received_.append(bytes);
  return judge();
}

HandoverReceiver::Progress HandoverReceiver::judge() {
  if (received_.size() < header_size) return Progress::Partial;
  std::size_t length = announced_length(received_);
  // Checked before waiting for the body, so an oversized announcement is refused from the header
  // alone.
  if (length == 0 || length > max_handover_bytes) return Progress::Invalid;
  if (received_.size() < header_size + length) return Progress::Partial;
  // The sender waits for the answer after its one message: anything more is not ours.
  if (received_.size() > header_size + length) return Progress::Invalid;
  handover_ = parse_handover(std::string_view(received_).substr(header_size));
  return handover_ ? Progress::Complete : Progress::Invalid;
}

}  // namespace tavrin::platform::linux_desktop
