#pragma once
// The one entry point of the pages' named commands: matches the name exactly, reads the
// states it needs and the arguments, runs the body on the main thread ("sync") or on
// the blocking pool ("task"), and answers the call exactly once.

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "commands/arguments.h"
#include "commands/reply.h"
#include "error/app_error.h"
#include "state/shared_states.h"

namespace tavrin::commands {

enum class RunMode { Sync, Task };

struct CommandRequest {
  std::string name;
  nlohmann::json args;
  // The label of the window whose page made the call.
  std::string window_label;
};

// A command's work once its arguments are read. Replies with JSON (null for nothing).
using Body = std::function<Result<nlohmann::ordered_json>()>;

class CommandContext {
 public:
  CommandContext(const CommandRequest& request, const Arguments& args) : request_(request), args_(args) {}

  const Arguments& args() const { return args_; }
  const std::string& window_label() const { return request_.window_label; }

  // The state `slot` holds, or the rejection text while the set-up step has not made it.
  template <class T>
  Arg<std::shared_ptr<T>> state(const SetOnce<T>& slot, std::string_view key) const {
    auto found = slot.get();
    if (!found) {
      return tl::unexpected("state not managed for field `" + std::string(key) + "` on command `" + request_.name +
                            "`. You must call `.manage()` before using this command");
    }
    return found;
  }

 private:
  const CommandRequest& request_;
  const Arguments& args_;
};

// Reads what the command needs; the body it gives back runs afterwards.
using Prepare = std::function<Arg<Body>(const CommandContext& context)>;

struct CommandEntry {
  std::string name;
  RunMode mode = RunMode::Sync;
  Prepare prepare;
};

// Queues a task on the blocking pool.
using TaskSpawner = std::function<Result<void>(std::function<void()> task)>;

class Dispatcher {
 public:
  Dispatcher(
      std::vector<CommandEntry> commands, TaskSpawner spawn_task,
      std::function<ProgressChannel(const std::string& window_label, const std::string& event_name)> open_channel = {});

  // Whether the name is one of the commands; an unknown name leaves `reply` unanswered.
  bool dispatch(const CommandRequest& request, Reply& reply) const;

  // dispatch, rejecting an unknown name with "Command {name} not found".
  void serve(const CommandRequest& request, Reply reply) const;

  std::vector<std::string> names() const;

 private:
  std::unordered_map<std::string, CommandEntry> commands_;
  TaskSpawner spawn_task_;
  std::function<ProgressChannel(const std::string&, const std::string&)> open_channel_;
};

// Answers `reply` from a body's result: compact JSON, or the error's page text.
void answer(Reply& reply, const Result<nlohmann::ordered_json>& result);

// "Something went wrong. Try again. (E_RUNTIME)" without a log line, for a body that
// failed by throwing (its panic line has been logged).
std::string failed_body_text();

}  // namespace tavrin::commands
