// Global shortcuts, the window in front and the process list against a private Xvfb.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/linux/proc_process_list.h"
#include "platform/linux/x11_foreground_window.h"
#include "platform/linux/x11_global_shortcuts.h"
#include "support/temp_dir.h"
#include "xvfb_server.h"

// Last: Xlib's macros would clash with the test framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tavrin::platform::linux_desktop {
namespace {

// Checks against a real X server that hot keys are delivered, refused and given back, and that the
// active window is traced to its program. One server serves the whole suite, and its display name
// goes to the code under test, to xdotool and to the test's own Xlib connection, so that all of
// them meet on one display. A shortcut test registers handlers, sends keys and then pumps until
// the expected events are in. The process list test at the end uses a made-up proc folder and
// needs no display.
class X11ShellFeatures : public ::testing::Test {
 protected:
  // The suite owns the server through a raw static pointer, which stays null when the start fails.
  static void SetUpTestSuite() { server_ = testing::XvfbServer::start(1280, 720).release(); }
  static void TearDownTestSuite() {
    // The destructor ends the Xvfb process and waits for it; deleting null after a failed start
    // does nothing.
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    // Skipping here keeps the test body from running, so display() is not reached with a null
    // server.
    if (!server_) GTEST_SKIP() << "Xvfb did not start";
  }
  static const std::string& display() { return server_->display_name(); }

  // xdotool with the test's display; true when it ran.
  static bool xdotool(const std::string& arguments) {
    // The arguments pass through a shell unquoted, so one string can hold several xdotool words or
    // chained commands. The DISPLAY prefix applies to this one command and leaves the test's own
    // environment alone.
    std::string command = "DISPLAY=" + display() + " xdotool " + arguments;
    return std::system(command.c_str()) == 0;
  }

  // Reads events until `done` holds, at most 200 rounds of 10 ms.
  static void pump(X11GlobalShortcuts& shortcuts, const std::function<bool()>& done) {
    // The condition is tested before each round, so nothing is dispatched once it holds. A
    // condition that stays false makes this run all 200 rounds, about 2 s, which is how the tests
    // show that no event arrives.
    for (int round = 0; round < 200 && !done(); ++round) {
      shortcuts.dispatch_pending();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  static testing::XvfbServer* server_;
};

testing::XvfbServer* X11ShellFeatures::server_ = nullptr;

// The result is dereferenced unchecked, so the text must be a combination that parses.
HotKey hotkey(const char* combo) { return *parse_hotkey(combo); }

TEST_F(X11ShellFeatures, APressReachesTheHandlerWithOrWithoutCapsLock) {
  auto shortcuts = X11GlobalShortcuts::open(display());
  ASSERT_TRUE(shortcuts);
  std::vector<KeyState> seen;
  ASSERT_TRUE((*shortcuts)->register_hotkey(hotkey("Ctrl+Shift+X"), [&](KeyState s) { seen.push_back(s); }));
  ASSERT_TRUE(xdotool("key ctrl+shift+x"));
  pump(**shortcuts, [&] { return seen.size() >= 2; });
  EXPECT_EQ(seen, (std::vector<KeyState>{KeyState::Pressed, KeyState::Released}));

  seen.clear();
  // Caps Lock stays on after this press. X compares the modifiers of a key grab exactly, so
  // Ctrl+Shift+X with the lock bit set is a different combination to the server and needs its own
  // grab.
  ASSERT_TRUE(xdotool("key Caps_Lock"));
  ASSERT_TRUE(xdotool("key ctrl+shift+x"));
  pump(**shortcuts, [&] { return seen.size() >= 2; });
  // Switched off again, because the server and its lock state are shared with the tests that
  // follow.
  ASSERT_TRUE(xdotool("key Caps_Lock"));
  EXPECT_EQ(seen, (std::vector<KeyState>{KeyState::Pressed, KeyState::Released}));

  seen.clear();
  (*shortcuts)->unregister_all();
  ASSERT_TRUE(xdotool("key ctrl+shift+x"));
  // Waits the full time: an event that came late would still be caught.
  pump(**shortcuts, [] { return false; });
  EXPECT_TRUE(seen.empty());
}

TEST_F(X11ShellFeatures, AHeldKeyIsOnePress) {
  auto shortcuts = X11GlobalShortcuts::open(display());
  ASSERT_TRUE(shortcuts);
  int presses = 0, releases = 0;
  ASSERT_TRUE((*shortcuts)->register_hotkey(hotkey("Alt+F5"), [&](KeyState s) {
    (s == KeyState::Pressed ? presses : releases)++;
  }));
  // Auto-repeat starts after 660 ms; held for 1.5 s it repeats several times.
  ASSERT_TRUE(xdotool("keydown alt+F5 sleep 1.5 keyup alt+F5"));
  // xdotool returns only after the key is up, so the whole series is sent before the first
  // dispatch. X normally reports a repeat as a release and a press, so unfiltered repeats would
  // raise both counters above 1.
  pump(**shortcuts, [&] { return releases >= 1; });
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(releases, 1);
}

TEST_F(X11ShellFeatures, ACombinationHeldByAnotherClientIsRefused) {
  // Two connections count as two clients. The server refuses a key grab with BadAccess only when a
  // different client already holds the same key and modifiers.
  auto first = X11GlobalShortcuts::open(display());
  auto second = X11GlobalShortcuts::open(display());
  ASSERT_TRUE(first && second);
  ASSERT_TRUE((*first)->register_hotkey(hotkey("Ctrl+Alt+K"), [](KeyState) {}));
  auto refused = (*second)->register_hotkey(hotkey("Ctrl+Alt+K"), [](KeyState) {});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().payload().find("BadAccess"), std::string::npos) << refused.error().payload();
  // Nothing of the refused grab stays: once the first lets go, the second may take it.
  (*first)->unregister_all();
  EXPECT_TRUE((*second)->register_hotkey(hotkey("Ctrl+Alt+K"), [](KeyState) {}));
  // A key with no code on this keyboard.
  EXPECT_FALSE((*second)->register_hotkey(hotkey("F24"), [](KeyState) {}));
}

TEST_F(X11ShellFeatures, GivingBackOneHotKeyLeavesTheOthersHeld) {
  auto first = X11GlobalShortcuts::open(display());
  auto second = X11GlobalShortcuts::open(display());
  ASSERT_TRUE(first && second);
  int escapes = 0;
  // Adds 1 for a press and 0 for a release.
  ASSERT_TRUE((*first)->register_hotkey(hotkey("Escape"), [&](KeyState s) { escapes += s == KeyState::Pressed; }));
  ASSERT_TRUE((*first)->register_hotkey(hotkey("Ctrl+Alt+J"), [](KeyState) {}));
  (*first)->unregister_hotkey(hotkey("Escape"));
  (*first)->unregister_hotkey(hotkey("Ctrl+Alt+M"));  // never held: nothing happens
  // Whether the second client can take a combination tells what the first still holds: Escape is
  // free again, while Ctrl+Alt+J is still refused.
  EXPECT_TRUE((*second)->register_hotkey(hotkey("Escape"), [](KeyState) {}));
  EXPECT_FALSE((*second)->register_hotkey(hotkey("Ctrl+Alt+J"), [](KeyState) {}));
  ASSERT_TRUE(xdotool("key Escape"));
  pump(**first, [] { return false; });
  EXPECT_EQ(escapes, 0);
}

// A window with a class and an owner, announced as the active one as a window manager would.
struct ActiveWindow {
  Display* x;
  Window window;
  // Without a pid the window gets no _NET_WM_PID, so its owner stays unknown to a reader.
  ActiveWindow(Display* x, const char* res_class, std::optional<unsigned long> pid) : x(x) {
    // The window is never mapped; the properties set on it and on the root are all that the test
    // needs.
    window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    // The first string is the instance name and the second the class. The queries are expected to
    // return the class, not "helper". The casts are needed because Xlib declares the fields as
    // plain char pointers.
    XClassHint hint{const_cast<char*>("helper"), const_cast<char*>(res_class)};
    XSetClassHint(x, window, &hint);
    if (pid) {
      // For format 32 Xlib reads an array of long, even where long has 64 bits, so the value must
      // be an unsigned long and not a 32-bit integer.
      XChangeProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&*pid), 1);
    }
    activate(window);
  }
  void activate(Window target) {
    XChangeProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_ACTIVE_WINDOW", False), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&target), 1);
    // Waits until the server has handled the requests. The query uses a connection of its own and
    // could otherwise still see the old state.
    XSync(x, False);
  }
};

TEST_F(X11ShellFeatures, TheWindowInFrontAndItsProgram) {
  Display* x = XOpenDisplay(display().c_str());
  ASSERT_NE(x, nullptr);
  X11ForegroundWindow query(display());
  EXPECT_FALSE(query.foreground());  // no window manager: nothing is in front

  // The test names itself as the owner, so the expected program path can be read from
  // /proc/self/exe.
  ActiveWindow own(x, "Tavrin", static_cast<unsigned long>(getpid()));
  auto front = query.foreground();
  ASSERT_TRUE(front) << front.error().log_text();
  EXPECT_EQ(front->process_id, static_cast<std::uint32_t>(getpid()));
  EXPECT_EQ(front->executable_path, std::filesystem::read_symlink("/proc/self/exe").string());
  EXPECT_EQ(front->application_name, "Tavrin");

  // The same window in front again, renamed in between: it is examined again.
  XClassHint renamed{const_cast<char*>("helper"), const_cast<char*>("Sober")};
  // The window id stays the same, so an answer remembered by id alone would still say "Tavrin".
  XSetClassHint(x, own.window, &renamed);
  XSync(x, False);
  front = query.foreground();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->application_name, "Sober");
  front = query.foreground();
  ASSERT_TRUE(front);
  EXPECT_EQ(front->application_name, "Sober");

  // The window examined last is gone when another one comes to the front.
  {
    ActiveWindow closing(x, "Closing", std::nullopt);
    // Makes this window the last one examined before it is destroyed.
    ASSERT_TRUE(query.foreground());
    XDestroyWindow(x, closing.window);
    XSync(x, False);
  }
  ActiveWindow unowned(x, "RobloxPlayerBeta.exe", std::nullopt);
  front = query.foreground();
  ASSERT_TRUE(front);
  // 0 stands for a window that names no owner; the class is still reported.
  EXPECT_EQ(front->process_id, 0u);
  EXPECT_EQ(front->application_name, "RobloxPlayerBeta.exe");

  // The active window may point at a window that is gone.
  Window gone = unowned.window;
  XDestroyWindow(x, gone);
  // The server stores the id without checking it, so the property now names a window that no
  // longer exists. The query has to return an error here, since Xlib's default handler for a bad
  // window ends the process.
  unowned.activate(gone);
  EXPECT_FALSE(query.foreground());
  XCloseDisplay(x);
}

TEST(ProcessPrograms, WindowsProgramsAreKnownByTheirExeName) {
  testing::TempDir proc;
  // Lays out one process folder the way the kernel does: comm ends in a newline, and the arguments
  // in cmdline are separated by NUL bytes.
  auto write = [&](const std::string& pid, const std::string& comm, const std::string& cmdline) {
    std::filesystem::create_directories(proc.path() / pid);
    std::ofstream(proc.path() / pid / "comm") << comm << "\n";
    std::ofstream(proc.path() / pid / "cmdline", std::ios::binary) << cmdline;
  };
  // The explicit length keeps the NUL bytes inside the literal, where a plain conversion would
  // stop at the first. The comm value has 15 characters, the most Linux keeps, so the full name
  // can only come from cmdline.
  write("12", "RobloxPlayerBet", std::string("C:\\Games\\RobloxPlayerBeta.exe\0--app\0", 37));
  write("13", "bash", std::string("/bin/bash\0", 10));
  // Not a number, so it must not show up in the table.
  write("self", "x", "x");
  ProcProcessList list(proc.path());
  auto table = list.process_names();
  ASSERT_TRUE(table);
  // Folders are listed in no fixed order. After sorting, "R" comes before "b" because capitals
  // have lower codes.
  std::sort(table->begin(), table->end());
  EXPECT_EQ(*table, (std::vector<std::vector<std::string>>{{"RobloxPlayerBet", "RobloxPlayerBeta.exe"}, {"bash"}}));
  EXPECT_EQ(process_program_path(proc.path(), 12), "C:\\Games\\RobloxPlayerBeta.exe");
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
