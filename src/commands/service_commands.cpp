/*
 * Connects the page to notifications, updates, the stored session token and presence.
 * service_commands builds the table from four helpers, whose entries read their arguments and
 * return a Body that calls the matching module. Notification and presence commands are registered
 * with sync, update and token commands with task. The presence entries get their object from the
 * SetOnce, so they reject calls until it is set; the others work on SystemServices alone.
 */
#include "commands/service_commands.h"

#include "commands/command_entry.h"
#include "notify/notify_command.h"
#include "presence/presence_commands.h"
#include "presence/presence_update.h"
#include "presence/presence_worker.h"
#include "token/session_token.h"
#include "updates/update_progress.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

Json text_or_null(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// The view points into the given optional's string and owns nothing, so that string must outlive
// it. In notify the strings captured by the Body do so for the length of the call.
template <class Optional>
std::optional<std::string_view> view_of(const Optional& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

void add_notify(std::vector<CommandEntry>& table, SystemServices& services) {
  table.push_back(sync("notify", [&services](const CommandContext& context) -> Arg<Body> {
    auto title_read = context.args().string("title");
    if (!title_read) return rejection(title_read);
    auto title = std::move(*title_read);
    auto body_read = context.args().optional_string("body");
    if (!body_read) return rejection(body_read);
    auto body = std::move(*body_read);
    auto source_read = context.args().optional_string("source");
    if (!source_read) return rejection(source_read);
    auto source = std::move(*source_read);
    return Body([&services, title, body, source]() -> Result<Json> {
      notify::notify(services.notifier, title, view_of(body), view_of(source));
      return Json(nullptr);
    });
  }));
}

void add_updates(std::vector<CommandEntry>& table, SystemServices& services) {
  table.push_back(task("check_update", [&services](const CommandContext&) -> Arg<Body> {
    return Body([&services]() -> Result<Json> {
      // Three outcomes reach the page: an error if the check failed, a text if there is an offer,
      // and null if there is none.
      auto offered = updates::check_update(services.fetcher, services.updater);
      if (!offered) return fail(offered.error());
      return text_or_null(*offered);
    });
  }));

  table.push_back(task("install_update", [&services](const CommandContext& context) -> Arg<Body> {
    auto progress_read = context.args().channel("progress");
    if (!progress_read) return rejection(progress_read);
    auto progress = std::move(*progress_read);
    return Body([&services, progress]() -> Result<Json> {
      // The sink copies the channel, so it does not depend on the Body's own capture. Progress
      // travels over this channel as JSON text, apart from the command's reply, which is given
      // once install_update has returned.
      auto sink = [progress](const updates::UpdateProgress& message) { progress.send(updates::to_json_text(message)); };
      auto installed = updates::install_update(services.fetcher, services.program, services.updater, sink);
      if (!installed) return fail(installed.error());
      return Json(nullptr);
    });
  }));
}

void add_session_token(std::vector<CommandEntry>& table, SystemServices& services) {
  table.push_back(task("session_token", [&services](const CommandContext&) -> Arg<Body> {
    return Body([&services]() -> Result<Json> {
      auto stored = token::session_token(services.credentials);
      if (!stored) return fail(stored.error());
      // No stored token is a normal answer, null, and differs from a failed read of the credential
      // store, which is an error.
      return text_or_null(*stored);
    });
  }));

  table.push_back(task("store_session_token", [&services](const CommandContext& context) -> Arg<Body> {
    // The token may be absent without a rejection; the empty optional is then handed on to
    // store_session_token.
    auto token_read = context.args().optional_string("token");
    if (!token_read) return rejection(token_read);
    auto token = std::move(*token_read);
    return Body([&services, token]() -> Result<Json> {
      if (auto stored = token::store_session_token(services.credentials, token); !stored) return fail(stored.error());
      return Json(nullptr);
    });
  }));
}

void add_presence(std::vector<CommandEntry>& table, const SetOnce<presence::Presence>& shared) {
  table.push_back(sync("set_presence", [&shared](const CommandContext& context) -> Arg<Body> {
    auto presence_read = context.state(shared, "presence");
    if (!presence_read) return rejection(presence_read);
    auto presence = std::move(*presence_read);
    // The update is decoded before the Body exists, so malformed input is rejected and
    // set_presence is not reached.
    auto update_read = context.args().record<presence::PresenceUpdate>("update", presence::presence_update_from_json);
    if (!update_read) return rejection(update_read);
    auto update = std::move(*update_read);
    return Body([presence, update]() -> Result<Json> {
      presence::set_presence(*presence, update);
      return Json(nullptr);
    });
  }));

  // These two commands differ just in name and function, so one loop registers both. A further
  // command fits here if it takes no arguments and cannot report an error.
  struct PlainCommand {
    const char* name;
    void (*action)(presence::Presence&);
  };
  for (const PlainCommand& command : {PlainCommand{"clear_presence", presence::clear_presence},
                                      PlainCommand{"refresh_presence", presence::refresh_presence}}) {
    // The function pointer is copied into the entry because `command` refers to an element of a
    // temporary list that is gone after the loop.
    table.push_back(sync(command.name, [&shared, action = command.action](const CommandContext& context) -> Arg<Body> {
      auto presence_read = context.state(shared, "presence");
      if (!presence_read) return rejection(presence_read);
      auto presence = std::move(*presence_read);
      return Body([presence, action]() -> Result<Json> {
        action(*presence);
        return Json(nullptr);
      });
    }));
  }
}

}  // namespace

// The entries keep references to both parameters, so `services` and `presence` must outlive the
// returned table.
std::vector<CommandEntry> service_commands(SystemServices& services, const SetOnce<presence::Presence>& presence) {
  std::vector<CommandEntry> table;
  add_notify(table, services);
  add_updates(table, services);
  add_session_token(table, services);
  add_presence(table, presence);
  return table;
}

}  // namespace tavrin::commands
