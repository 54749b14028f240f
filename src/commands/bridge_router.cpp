/*
 * Sends a page's call down one of two paths. A name without the plugin prefix goes straight to the
 * dispatcher; the others are split into plugin and command, tested against the window's grants
 * and, for a call that carries a URL, its scope, and then served by plugin. The handlers answer
 * the Reply they are given, with JSON text on success and a plain message on refusal. fetch_send
 * and fetch_read_body answer from a callback, the others before they return. The permission checks
 * live only in framework, so the handlers rely on being reached through it.
 */
#include "commands/bridge_router.h"

#include "diagnostics/log.h"
#include "text/utf8.h"

namespace tavrin::commands {
namespace {

using nlohmann::json;
constexpr std::string_view plugin_prefix = "plugin:";
constexpr std::size_t max_log_message_bytes = 16 * 1024;

// A missing key, a value that is not a string and args that are not an object all give an empty
// string, so callers cannot tell absent from empty. For args that are not an object the search
// result starts out as end(), which lets one comparison cover both cases.
std::string text(const json& args, const char* key) {
  auto found = args.is_object() ? args.find(key) : args.end();
  return found != args.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The pointer leads into args and is valid only while args lives unchanged. A key that holds JSON
// null gives a pointer to that null, not nullptr, so callers still test the type.
const json* member(const json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

// With the replace handler, bytes that are not UTF-8 become U+FFFD; the default handler would
// throw from dump.
void resolve(Reply& reply, const json& value) {
  reply.resolve(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

void answer_void(Reply& reply, const Result<void>& done) {
  if (done) {
    reply.resolve("null");
  } else {
    reply.reject(done.error().log_text());
  }
}

// A level that is missing, out of range or not an integer becomes Info: the fallback 3 has no case
// of its own and takes the default branch, as 9 or the string "5" would.
diagnostics::Level page_level(const json& args) {
  const json* level = member(args, "level");
  int number = level && level->is_number_integer() ? level->get<int>() : 3;
  switch (number) {
    case 1:
      return diagnostics::Level::Trace;
    case 2:
      return diagnostics::Level::Debug;
    case 4:
      return diagnostics::Level::Warn;
    case 5:
      return diagnostics::Level::Error;
    default:
      return diagnostics::Level::Info;
  }
}

// Three bytes become 24 bits, read out as four 6-bit indexes. The casts to unsigned char matter
// where char is signed: a byte above 0x7F would otherwise extend its sign over the neighbouring
// bits.
std::string encode_base64(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Rounds up to whole groups of four: 4 input bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                 static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  // One or two bytes are left over, and padding fills the group. "M" (0x4D) gives indexes 19 and
  // 16, so "TQ=="; "Ma" gives "TWE=".
  if (i < bytes.size()) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Only a non-negative integer counts: -1, 1.5 and "7" all give nullopt.
std::optional<std::uint64_t> rid_of(const json& args) {
  const json* rid = member(args, "rid");
  if (!rid || !rid->is_number_unsigned()) return std::nullopt;
  return rid->get<std::uint64_t>();
}

// The URL a framework command is aimed at, for the commands that carry one.
std::optional<std::string> target_url(const std::string& plugin, const std::string& command, const json& args) {
  // nullopt means the command carries no URL and skips the scope check, while an empty string is
  // still checked. A fetch without `request` therefore goes through the check with an empty URL. A
  // new command that takes a URL needs an entry here, or only its grant is tested.
  if (plugin == "opener" && command == "open_url") return text(args, "url");
  if (plugin == "http" && command == "fetch") {
    const json* request = member(args, "request");
    return request ? text(*request, "url") : std::string();
  }
  return std::nullopt;
}

}  // namespace

// "plugin:window|close" loses its prefix, and the bar at index 6 splits the rest into "window" and
// "close". The split is at the first bar, so a later one stays in the command. framework sees args
// by reference, valid only until this call returns.
void BridgeRouter::route(const std::string& window_label, const std::string& command, json args, Reply reply) {
  if (!command.starts_with(plugin_prefix)) {
    dispatcher_.serve({command, std::move(args), window_label}, std::move(reply));
    return;
  }
  std::string rest = command.substr(plugin_prefix.size());
  auto bar = rest.find('|');
  if (bar == std::string::npos) {
    // The same text the dispatcher uses for an unknown name.
    reply.reject("Command " + command + " not found");
    return;
  }
  framework(window_label, rest.substr(0, bar), rest.substr(bar + 1), args, std::move(reply));
}

void BridgeRouter::framework(const std::string& window_label, const std::string& plugin, const std::string& command,
                             const json& args, Reply reply) {
  const auto& permissions = services_.config.permissions;
  std::string full = plugin + "|" + command;
  // The grant comes before any look at whether the command exists, so an ungranted unknown command
  // is "not allowed" and only a granted one can reach "not available".
  if (!permissions.grants(window_label, plugin, command)) {
    reply.reject(full + " not allowed in window `" + window_label + "`");
    return;
  }
  // The URL is read with the same helper and keys as when the command is served, so the string
  // checked is the string used. Keep the two reads alike. Any result other than Allowed refuses
  // the call.
  if (auto url = target_url(plugin, command, args)) {
    if (permissions.check_url(window_label, plugin, command, *url) != app_config::Access::Allowed) {
      reply.reject("url `" + *url + "` is outside the scope of " + full + " in window `" + window_label + "`");
      return;
    }
  }

  if (plugin == "window") return window_command(window_label, command, std::move(reply));
  if (plugin == "http") return http_command(command, args, std::move(reply));
  if (plugin == "event") return event_command(window_label, command, args, std::move(reply));
  if (plugin == "log" && command == "log") {
    // The message comes from the page and may have any length, so it is cut to 16 * 1024 = 16384
    // bytes before it is logged. A missing message is logged as an empty one.
    const std::string message = text(args, "message");
    diagnostics::log(page_level(args), page_log_target, text::cut_to_bytes(message, max_log_message_bytes));
    return reply.resolve("null");
  }
  if (plugin == "clipboard-manager" && command == "write_text")
    return answer_void(reply, services_.clipboard.write_text(text(args, "text")));
  if (plugin == "opener" && command == "open_url")
    return answer_void(reply, services_.opener.open_url(text(args, "url")));
  if (plugin == "deep-link" && command == "get_current") {
    auto current = services_.deep_links.current();
    return resolve(reply, current ? json(*current) : json(nullptr));
  }
  // An app command other than these three leaves the block and ends at the final rejection.
  if (plugin == "app") {
    const auto& identity = services_.config.identity;
    if (command == "name") return resolve(reply, identity.product_name);
    if (command == "version") return resolve(reply, identity.version_text);
    if (command == "identifier") return resolve(reply, identity.identifier);
  }
  reply.reject(full + " is not available on this system");
}

// The window is looked up by the caller's own label and no argument names another, so a page can
// act only on its own window.
void BridgeRouter::window_command(const std::string& window_label, const std::string& command, Reply reply) {
  platform::Window* window = services_.windows.window(window_label);
  if (!window) return reply.reject("window not found");
  // Testing value asks whether there is a result, not whether it is true: a successful false still
  // resolves, as "false".
  auto flag = [&](Result<bool> value) {
    if (value) return resolve(reply, *value);
    reply.reject(value.error().log_text());
  };
  if (command == "close") return answer_void(reply, window->close());
  if (command == "minimize") return answer_void(reply, window->minimize());
  if (command == "toggle_maximize" || command == "internal_toggle_maximize")
    return answer_void(reply, window->toggle_maximize());
  if (command == "start_dragging") return answer_void(reply, window->start_dragging());
  if (command == "set_focus") return answer_void(reply, window->set_focus());
  if (command == "is_maximized") return flag(window->is_maximized());
  if (command == "is_minimized") return flag(window->is_minimized());
  if (command == "is_visible") return flag(window->is_visible());
  if (command == "is_focused") return flag(window->is_focused());
  if (command == "scale_factor") {
    auto scale = window->scale_factor();
    if (!scale) return reply.reject(scale.error().log_text());
    return resolve(reply, *scale);
  }
  if (command == "inner_size") {
    auto size = window->inner_size();
    if (!size) return reply.reject(size.error().log_text());
    return resolve(reply, json{{"width", size->width}, {"height", size->height}});
  }
  if (command == "outer_position") {
    auto position = window->outer_position();
    if (!position) return reply.reject(position.error().log_text());
    return resolve(reply, json{{"x", position->x}, {"y", position->y}});
  }
  reply.reject("window|" + command + " is not available on this system");
}

// fetch only prepares a request and answers with its rid; fetch_send takes that rid and answers
// with the response head and a bodyRid, null when there is none. The body comes separately, in
// chunks, through fetch_read_body.
void BridgeRouter::http_command(const std::string& command, const json& args, Reply reply) {
  // The callbacks can outlive this call, so they share ownership of the Reply. The parameter is
  // moved from here on, and the immediate answers must use shared too.
  auto shared = std::make_shared<Reply>(std::move(reply));
  if (command == "fetch") {
    const json* request = member(args, "request");
    if (!request || !request->is_object()) return shared->reject("invalid args `request` for command `fetch`");
    platform::PageHttpRequest prepared;
    prepared.method = text(*request, "method");
    if (prepared.method.empty()) prepared.method = "GET";
    prepared.url = text(*request, "url");
    // Entries that are not a pair of two strings are skipped without an error: ["Accept", "a"] is
    // kept, ["Accept", 1] is dropped. Headers given as an object are ignored as a whole.
    if (const json* headers = member(*request, "headers"); headers && headers->is_array()) {
      for (const auto& pair : *headers) {
        if (pair.is_array() && pair.size() == 2 && pair[0].is_string() && pair[1].is_string()) {
          prepared.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
        }
      }
    }
    if (const json* body = member(*request, "body"); body && body->is_string())
      prepared.body = body->get<std::string>();
    // The limit is applied in 64 bits before the cast: 4294967297 becomes 600000, where casting
    // first would give 1. A negative or fractional timeout is ignored.
    if (const json* timeout = member(*request, "connectTimeoutMs"); timeout && timeout->is_number_unsigned()) {
      prepared.connect_timeout_ms =
          static_cast<std::uint32_t>(std::min<std::uint64_t>(timeout->get<std::uint64_t>(), 600'000));
    }
    auto rid = services_.http.prepare(std::move(prepared));
    if (!rid) return shared->reject(rid.error().log_text());
    return resolve(*shared, *rid);
  }
  // Everything but fetch needs a rid, so an unknown http command without one is rejected for the
  // rid, not as unavailable.
  auto rid = rid_of(args);
  if (!rid) return shared->reject("invalid args `rid` for command `" + command + "`");
  if (command == "fetch_send") {
    // Captures nothing but the shared Reply: args and command belong to the caller and may be gone
    // when the response arrives.
    services_.http.send(*rid, [shared](Result<platform::PageHttpResponse> response) {
      if (!response) return shared->reject(response.error().log_text());
      json body_rid = response->body_rid ? json(*response->body_rid) : json(nullptr);
      json headers = json::array();
      // An array of pairs keeps repeated header names, which a JSON object would merge into one.
      for (const auto& [name, value] : response->headers) headers.push_back(json::array({name, value}));
      resolve(*shared, json{{"status", response->status},
                            {"statusText", response->status_text},
                            {"url", response->url},
                            {"headers", headers},
                            {"bodyRid", body_rid}});
    });
    return;
  }
  if (command == "fetch_read_body") {
    services_.http.read_body(*rid, [shared](Result<platform::PageHttpChunk> chunk) {
      if (!chunk) return shared->reject(chunk.error().log_text());
      // A JSON string cannot carry arbitrary bytes, so the chunk travels as base64.
      resolve(*shared, json{{"chunk", encode_base64(chunk->bytes)}, {"done", chunk->done}});
    });
    return;
  }
  if (command == "fetch_cancel") {
    services_.http.cancel(*rid);
    return shared->resolve("null");
  }
  if (command == "fetch_cancel_body") {
    services_.http.cancel_body(*rid);
    return shared->resolve("null");
  }
  shared->reject("http|" + command + " is not available on this system");
}

void BridgeRouter::event_command(const std::string& window_label, const std::string& command, const json& args,
                                 Reply reply) {
  if (command == "listen" || command == "unlisten") return reply.resolve("null");  // kept by the page itself
  std::string event = text(args, "event");
  // The length is counted in bytes: 200 passes, 201 is rejected. A missing event name reads as
  // empty and fails too.
  if (event.empty() || event.size() > 200) return reply.reject("invalid args `event` for command `" + command + "`");
  const json* payload = member(args, "payload");
  // The payload is turned into JSON text once and the same text goes to each target. A missing
  // payload is sent as null, just like an explicit one.
  std::string body = payload ? payload->dump(-1, ' ', false, json::error_handler_t::replace) : "null";
  // A page sends only the events the pages speak among themselves, and only to the windows
  // it speaks them to: the native side's own events must not come from a page.
  const auto& routes = services_.config.page_events;
  if (command == "emit") {
    // The receivers follow from the configuration for this sender and event. None at all is an
    // error, so the page learns that its event went nowhere.
    auto targets = routes.targets(window_label, event);
    if (targets.empty())
      return reply.reject("event `" + event + "` may not be sent from window `" + window_label + "`");
    for (std::string_view label : targets) services_.events.emit_to(label, event, body);
    return reply.resolve("null");
  }
  if (command == "emit_to") {
    std::string target = text(args, "target");
    // Only a string names a target; a target given as an object reads as empty and ends here.
    if (target.empty()) return reply.reject("invalid args `target` for command `emit_to`");
    if (!routes.allows(window_label, event, target)) {
      return reply.reject("event `" + event + "` may not be sent from window `" + window_label + "` to window `" +
                          target + "`");
    }
    services_.events.emit_to(target, event, body);
    return reply.resolve("null");
  }
  reply.reject("event|" + command + " is not available on this system");
}

}  // namespace tavrin::commands
