/*
 * Listens on a Unix socket and turns each line of JSON into one operation on the desktop, answered
 * by one line of JSON. One thread accepts connections and starts another thread per connection,
 * which splits the stream into lines; the operation itself is posted to the main thread. The
 * connection thread blocks until the answer is set, so requests on one connection are answered in
 * order. The threads hold a reference to the desktop, which therefore has to outlive them.
 */
#include "platform/linux/test_control.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <nlohmann/json.hpp>

#include "runtime/thread.h"

namespace tavrin::platform::linux_desktop {
namespace {

using nlohmann::json;

// Waits for work posted to the main thread, so it is called from the connection threads; waiting
// on the main thread itself would hold up the very work it waits for.
json answer_on_main(GtkDesktop& desktop, const json& request) {
  // Shared ownership, because the eval callback may need the promise after the posted function has
  // returned.
  auto answered = std::make_shared<std::promise<json>>();
  auto future = answered->get_future();
  // The request can be captured by reference: the caller stays in future.get() below until the
  // promise is set.
  desktop.post_to_main([&desktop, request, answered] {
    std::string op = request.value("op", "");
    std::string label = request.value("label", "main");
    if (op == "eval") {
      desktop.evaluate_in_page(label, request.value("body", ""), [answered](bool ok, std::string result) {
        json value = ok ? json::parse(result, nullptr, false) : json(result);
        answered->set_value(json{{"ok", ok}, {"value", value}});
      });
      // The callback above sets the answer. Falling through to the end would set the promise a
      // second time, which throws.
      return;
    }
    if (op == "create-window") {
      WindowSpec spec;
      spec.label = label;
      spec.page = request.value("page", "index.html");
      spec.title = "Tavrin";
      spec.size = {request.value("width", 320.0), request.value("height", 200.0)};
      auto created = desktop.create_window(spec);
      return answered->set_value(
          json{{"ok", created.has_value()}, {"value", created ? "" : created.error().log_text()}});
    }
    // An event to one page the way the native side sends its own (a benchmark's feed of stages).
    if (op == "emit") {
      desktop.emit_to(label, request.value("event", ""), request.value("payload", json()).dump());
      return answered->set_value(json{{"ok", true}, {"value", nullptr}});
    }
    if (op == "loaded") return answered->set_value(json{{"ok", true}, {"value", desktop.page_loaded(label)}});
    if (op == "geometry") {
      Window* window = desktop.window(label);
      if (!window) return answered->set_value(json{{"ok", false}, {"value", "no such window"}});
      // A reading the window cannot give becomes 0 or false in the answer; ok stays true.
      auto position = window->outer_position();
      auto size = window->inner_size();
      auto visible = window->is_visible();
      auto minimized = window->is_minimized();
      return answered->set_value(json{{"ok", true},
                                      {"value",
                                       {{"x", position ? position->x : 0},
                                        {"y", position ? position->y : 0},
                                        {"width", size ? size->width : 0},
                                        {"height", size ? size->height : 0},
                                        {"visible", visible && *visible},
                                        {"xid", desktop.x11_window_id(label)},
                                        {"minimized", minimized && *minimized}}}});
    }
    answered->set_value(json{{"ok", false}, {"value", "unknown op"}});
  });
  return future.get();
}

void serve_connection(GtkDesktop& desktop, int fd) {
  std::string buffer;
  char chunk[4096];
  for (;;) {
    ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    buffer.append(chunk, static_cast<std::size_t>(got));
    // One recv can bring part of a line or several lines. Complete lines are answered in turn and
    // the remainder stays in the buffer: after "A\nB", A is answered and B waits for its newline.
    for (auto newline = buffer.find('\n'); newline != std::string::npos; newline = buffer.find('\n')) {
      json request = json::parse(buffer.substr(0, newline), nullptr, false);
      buffer.erase(0, newline + 1);
      // dump escapes newlines inside strings, so the only raw newline is the one that ends the
      // answer. Invalid UTF-8 is replaced instead of throwing.
      std::string reply = answer_on_main(desktop, request).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
      if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) break;
    }
  }
  ::close(fd);
}

}  // namespace

Result<void> start_test_control(GtkDesktop& desktop, const std::filesystem::path& socket_path) {
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (listener < 0 || socket_path.native().size() >= sizeof address.sun_path) {
    return fail(AppError::runtime("test control socket unavailable"));
  }
  // The size check leaves at least one byte of the zeroed array untouched, so the path stays
  // terminated. An existing file at the path is removed next, because bind fails if the path
  // exists.
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.native().size());
  ::unlink(socket_path.c_str());
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 4) != 0) {
    return fail(AppError::runtime(std::string("test control: ") + std::strerror(errno)));
  }
  return runtime::spawn_thread({"jix-test-control", 0}, [&desktop, listener] {
    for (;;) {
      int peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      (void)runtime::spawn_thread({"jix-test-peer", 0}, [&desktop, peer] { serve_connection(desktop, peer); });
    }
  });
}

}  // namespace tavrin::platform::linux_desktop
