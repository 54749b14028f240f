/*
 * Runs the Python server as a child process and drives it over two pipes, one line out and one
 * line back. The constructor starts it and reads a first line with the CA file and the port of
 * each host role; base() and lookup_hosts() then build addresses from those ports. Scripting,
 * reading requests and resetting each send one JSON line through command(), which waits for the
 * answer. Answers are matched to commands by order alone and there is no lock, so calls on one
 * object must not overlap.
 */
#include "support/fake_hosts.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

// POSIX leaves this declaration to the program; handing it to posix_spawn gives the child this
// process's environment.
extern char** environ;

namespace tavrin::testing {
namespace {

using nlohmann::json;

// Covers the wait for the first line at start as well as each later answer.
constexpr auto reply_timeout = std::chrono::seconds(30);

// mkdtemp replaces the X characters in place, so it needs a writable string, which then holds the
// real path.
std::filesystem::path make_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-fake-hosts-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("fake hosts: no temporary folder");
  return pattern;
}

// ASCII only and independent of the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string RecordedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (same_ignoring_case(key, name)) return value;
  }
  return {};
}

FakeHosts::FakeHosts() : folder_(make_folder()) {
  int in[2], out[2];
  // Close-on-exec keeps the original pipe ends out of the child, while the copies made by dup2 as
  // its input and output stay open. If the child inherited the write end of its own input, closing
  // ours would never give it an end of file.
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("fake hosts: no pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  const std::string script = std::string(TAVRIN_SOURCE_DIR) + "/tests/support/fake_https_hosts.py";
  const std::string hosts = std::string(mirror_users) + "," + std::string(platform_users) + "," +
                            std::string(mirror_thumbnails) + "," + std::string(platform_thumbnails);
  std::vector<std::string> args{"/usr/bin/python3", script, "--dir",      folder_.string(),
                                "--hosts",          hosts,  "--lifetime", "900"};
  // These pointers lead into the strings of `args`, which must stay unchanged until the spawn is
  // done. The null pointer ends the list.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  to_server_ = in[1];
  from_server_ = out[0];
  // posix_spawn returns its error number, and the pid is not meaningful after a failure.
  if (spawned != 0) {
    pid_ = -1;
    throw std::runtime_error("fake hosts: could not start /usr/bin/python3");
  }
  // An empty command sends nothing and only waits for the line the server prints when it is ready.
  json ready = json::parse(command(""));
  ca_file_ = ready.at("ca").get<std::string>();
  for (const auto& [name, port] : ready.at("ports").items()) ports_[name] = port.get<int>();
}

// The order matters: input is closed first so the server can end by itself, its output stays open
// until it has been reaped, and the folder goes last, when the process no longer uses it.
FakeHosts::~FakeHosts() {
  if (to_server_ >= 0) ::close(to_server_);
  if (pid_ > 0) {
    // Closing its input stops the server; give it a moment, then make sure.
    int status = 0;
    // waitpid gives 0 while the child still runs, so the loop ends as soon as it is reaped. 50
    // rounds of 20 ms allow about one second, and the last round kills it and waits without a
    // limit.
    for (int i = 0; i < 50 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (i == 49) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
      }
    }
  }
  if (from_server_ >= 0) ::close(from_server_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

// Returns the next line without its line feed, and throws if the pipe closes or the time runs out.
// Callers that ignore the answer still have to read it, or the next command would receive it.
std::string FakeHosts::command(const std::string& line) {
  if (!line.empty()) {
    const std::string text = line + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
      // A pipe may take only part of a long script, so the rest is sent from where the last write
      // stopped.
      const ssize_t n = ::write(to_server_, text.data() + sent, text.size() - sent);
      if (n <= 0) throw std::runtime_error("fake hosts: the server went away");
      sent += static_cast<std::size_t>(n);
    }
  }
  // Fixed once for the whole answer, so a reply that trickles in does not extend the wait.
  const auto deadline = std::chrono::steady_clock::now() + reply_timeout;
  for (;;) {
    // Buffered text is checked before reading, since one read can bring more than a line. What
    // follows the line feed stays for the next call.
    if (auto end = pending_.find('\n'); end != std::string::npos) {
      std::string reply = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return reply;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) throw std::runtime_error("fake hosts: no answer in time");
    pollfd ready{from_server_, POLLIN, 0};
    // A timeout or an interrupted poll goes round again, and the deadline check above decides
    // whether to give up.
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[65536];
    const ssize_t n = ::read(from_server_, buffer, sizeof buffer);
    if (n <= 0) throw std::runtime_error("fake hosts: the server went away");
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

// Takes a role name such as mirror_users, not a network host name; an unknown one throws.
std::string FakeHosts::base(std::string_view host) const {
  auto found = ports_.find(host);
  if (found == ports_.end()) throw std::invalid_argument("fake hosts: no host " + std::string(host));
  return "https://127.0.0.1:" + std::to_string(found->second);
}

detect::LookupHosts FakeHosts::lookup_hosts() const {
  detect::LookupHosts hosts;
  hosts.mirror_users = base(mirror_users);
  hosts.platform_users = base(platform_users);
  hosts.mirror_thumbnails = base(mirror_thumbnails);
  hosts.platform_thumbnails = base(platform_thumbnails);
  return hosts;
}

void FakeHosts::route(std::string_view host, std::string_view method, std::string_view path,
                      std::vector<FakeReply> replies) {
  json list = json::array();
  for (const FakeReply& reply : replies) {
    json r{{"status", reply.status},
           {"body", reply.body},
           {"repeat", reply.repeat},
           {"delay_ms", reply.delay_ms},
           {"drop", reply.drop}};
    // The key is left out when unset, so that a limit of 0 bytes stays different from no limit.
    if (reply.truncate_to) r["truncate_to"] = *reply.truncate_to;
    list.push_back(std::move(r));
  }
  json line{{"op", "route"}, {"host", host}, {"method", method}, {"path", path}, {"replies", std::move(list)}};
  // Returns after the server has answered, so a request made next comes after the script was
  // handled.
  command(line.dump());
}

std::vector<RecordedRequest> FakeHosts::requests() {
  json reply = json::parse(command(json{{"op", "requests"}}.dump()));
  std::vector<RecordedRequest> requests;
  for (const json& r : reply.at("requests")) {
    RecordedRequest request;
    request.host = r.at("host").get<std::string>();
    request.method = r.at("method").get<std::string>();
    request.path = r.at("path").get<std::string>();
    request.query = r.at("query").get<std::string>();
    // Headers arrive as pairs of name and value, which keeps repeated names and their order.
    for (const json& h : r.at("headers"))
      request.headers.emplace_back(h.at(0).get<std::string>(), h.at(1).get<std::string>());
    request.body = r.at("body").get<std::string>();
    requests.push_back(std::move(request));
  }
  return requests;
}

void FakeHosts::reset() { command(json{{"op", "reset"}}.dump()); }

}  // namespace tavrin::testing
