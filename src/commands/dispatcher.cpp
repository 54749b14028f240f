/*
 * Looks a command up by name, lets its prepare step read the input and then runs the body it
 * returns. Prepare runs on the calling thread even for a Task; only the body is queued. Both steps
 * are guarded, so one that throws ends in a generic rejection instead of an unanswered call.
 */
#include "commands/dispatcher.h"

#include "runtime/panic.h"

namespace tavrin::commands {

Dispatcher::Dispatcher(std::vector<CommandEntry> commands, TaskSpawner spawn_task,
                       std::function<ProgressChannel(const std::string&, const std::string&)> open_channel)
    : spawn_task_(std::move(spawn_task)), open_channel_(std::move(open_channel)) {
  for (auto& command : commands) {
    // Copied first because command is moved in the next statement. emplace leaves an existing
    // entry alone, so a repeated name keeps its first command.
    std::string name = command.name;
    commands_.emplace(std::move(name), std::move(command));
  }
}

std::string failed_body_text() {
  AppError error = AppError::runtime({});
  return std::string(error.user_message()) + " (" + std::string(error.code()) + ")";
}

void answer(Reply& reply, const Result<nlohmann::ordered_json>& result) {
  if (!result) {
    reply.reject(AppError(result.error()).to_page_error());
    return;
  }
  std::string body;
  body.reserve(128);
  try {
    // A text that is not UTF-8 (a file name in an error, say) is sent with U+FFFD in its
    // place rather than failing the whole reply.
    body = result->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  } catch (const nlohmann::json::exception& error) {
    reply.reject(error.what());
    return;
  }
  reply.resolve(std::move(body));
}

namespace {

void run_body(const Body& body, Reply& reply) {
  bool completed = runtime::run_guarded([&] { answer(reply, body()); });
  if (!completed) reply.reject(failed_body_text());
}

}  // namespace

bool Dispatcher::dispatch(const CommandRequest& request, Reply& reply) const {
  auto found = commands_.find(request.name);
  if (found == commands_.end()) return false;
  const CommandEntry& command = found->second;

  Arguments::ChannelOpener opener;
  if (open_channel_) {
    // The label is copied into the opener, but the dispatcher is held by pointer and must outlive
    // it. Without open_channel_ the opener stays empty.
    opener = [this, label = request.window_label](const std::string& name) { return open_channel_(label, name); };
  }
  Arguments args(request.name, request.args, std::move(opener));
  CommandContext context(request, args);

  // Starts as an error so that the guarded call has something to assign to.
  Arg<Body> body = Arg<Body>(tl::unexpect, std::string());
  bool prepared = runtime::run_guarded([&] { body = command.prepare(context); });
  if (!prepared) {
    reply.reject(failed_body_text());
    return true;
  }
  if (!body) {
    reply.reject(body.error());
    return true;
  }
  if (command.mode == RunMode::Sync) {
    run_body(*body, reply);
    return true;
  }
  // The task and the failure branch below both need the Reply, so they share it. The caller's
  // reply is moved from and must not be used after dispatch returns true.
  auto shared_reply = std::make_shared<Reply>(std::move(reply));
  auto spawned = spawn_task_([body = std::move(*body), shared_reply] { run_body(body, *shared_reply); });
  // A task that was not queued will never answer, so the rejection comes from here.
  if (!spawned) shared_reply->reject(AppError(spawned.error()).to_page_error());
  return true;
}

void Dispatcher::serve(const CommandRequest& request, Reply reply) const {
  if (!dispatch(request, reply)) reply.reject("Command " + request.name + " not found");
}

// The order is that of an unordered map, so callers that need a fixed one must sort.
std::vector<std::string> Dispatcher::names() const {
  std::vector<std::string> out;
  for (const auto& [name, command] : commands_) out.push_back(name);
  return out;
}

}  // namespace tavrin::commands
