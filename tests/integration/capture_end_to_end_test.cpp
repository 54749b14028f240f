// One capture through the real trigger, job, X11 screen capture, OCR and look-up client:
// a window on a private Xvfb shows a rendered player name, the pointer is moved onto it
// with xdotool, and the name must end up in the application state, the history and the
// overlay's last stage, and the history must be saved to history.json and announced to
// the main window. The overlay window and the rest of the shell are fakes; the
// platform's hosts are local HTTPS fakes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "history/history.h"
#include "identity/identity.h"
#include "ocr/paddle/image_file.h"
#include "pipeline/capture_trigger.h"
#include "pipeline/recognition_pass.h"
#include "platform/curl/lookup_client_factory.h"
#include "platform/fake/recording_event_emitter.h"
#include "platform/linux/x11_screen_source.h"
#include "platform/onnx/onnx_model.h"
#include "support/fake_capture_desktop.h"
#include "support/fake_hosts.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "unit/platform_linux/xvfb_server.h"
#include "x11_picture_window.h"

namespace tavrin {
namespace {

namespace fs = std::filesystem;

// Root for the fixtures and resources. Without TAVRIN_SOURCE_DIR the test must be run from the
// source directory, because the working directory is used instead.
fs::path source_dir() {
  const char* dir = std::getenv("TAVRIN_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::current_path();
}

// The window and the pointer must be in place before request_capture, and the results are read
// only after the pool has shut down.
TEST(CaptureEndToEnd, TheNameUnderThePointerReachesStateHistoryAndOverlay) {
  auto server = testing::XvfbServer::start(1280, 720);
  ASSERT_TRUE(server) << "Xvfb did not start";
  auto picture = paddle::load_rgb_image(source_dir() / "tests" / "fixtures" / "ocr" / "dejavu-18-light.png");
  ASSERT_TRUE(picture) << picture.error().log_text();
  auto window = testing::X11PictureWindow::show(server->display_name(), *picture, 400, 300);
  ASSERT_TRUE(window) << window.error().log_text();
  // The fixture's name lies around (150, 52) of the picture.
  const std::string move = "DISPLAY=" + server->display_name() + " xdotool mousemove 550 352";
  // The window's corner at (400, 300) plus (150, 52) gives (550, 352). A missing xdotool also ends
  // the test here, since the shell then returns a non-zero status.
  ASSERT_EQ(std::system(move.c_str()), 0);

  testing::FakeHosts hosts;
  // The mirror fails the name search, so the platform's host has to supply id 42; the details and
  // the picture of that user are routed on the mirrors alone.
  hosts.route(testing::mirror_users, "POST", "/v1/usernames/users", {{.status = 503, .body = "mirror down"}});
  hosts.route(
      testing::platform_users, "POST", "/v1/usernames/users",
      {{.body = R"({"data":[{"requestedUsername":"Maverick_23","id":42,"name":"Maverick_23","displayName":"Mav"}]})"}});
  hosts.route(testing::mirror_users, "GET", "/v1/users/42",
              {{.body = R"({"created":"2016-05-01T00:00:00Z","isBanned":false})"}});
  hosts.route(testing::mirror_thumbnails, "GET", "/v1/users/avatar-headshot",
              {{.body = R"({"data":[{"targetId":42,"state":"Completed","imageUrl":"https://img.test/42.png"}]})"}});
  platform::curl::LookupClientOptions lookup_options;
  // The fakes' certificates come from a test CA, which the client must be told about to accept
  // them.
  lookup_options.http.ca_file = hosts.ca_file();
  lookup_options.hosts = hosts.lookup_hosts();

  const platform::linux_desktop::X11ScreenSource screen(server->display_name());
  const platform::FixedResources resources(source_dir());
  const platform::onnx::OnnxModelLoader loader({2});
  // The lambda captures lookup_options by reference and builds the client only when called, so the
  // options must outlive sources.
  const pipeline::RecognitionSources sources{
      screen, {resources, std::nullopt, loader}, [&] { return platform::curl::build_lookup_client(lookup_options); }};

  AppState state(default_settings(), default_keybinds());
  testing::FakeCaptureDesktop shell;
  shell.displays = {{0, 0, 1280, 720, 1}};
  // Asks the X server for the real pointer, so the position set by xdotool is the one captured,
  // though the shell is fake.
  shell.cursor_query = [name = server->display_name()] { return testing::query_pointer(name); };
  testing::TempDir data;
  const platform::FixedFolders folders(data.path() / "roaming", data.path() / "local");
  platform::fake::RecordingEventEmitter events;
  History history(folders, events);
  runtime::BlockingPool pool;
  pipeline::RecognitionPass recognition(sources, state);
  auto context = std::make_shared<pipeline::CaptureContext>(state, shell.desktop(), pool, recognition, history);

  // Must exist before the request, or the start line checked below would be missed.
  testing::LogCapture log;
  pipeline::request_capture(context);
  // The checks below do not wait for anything, so they depend on the capture job having finished
  // when shutdown returns.
  pool.shutdown();

  EXPECT_TRUE(log.contains("username capture started ticket=1 x=550 y=352"));
  ASSERT_TRUE(state.chosen_candidate());
  EXPECT_EQ(state.chosen_candidate()->username, "Maverick_23");
  ASSERT_FALSE(state.candidates().empty());
  EXPECT_EQ(state.candidates().front().username, "Maverick_23");

  const auto entries = history.entries();
  ASSERT_EQ(entries.size(), 1u);
  // The id is the username in lower case.
  EXPECT_EQ(entries[0].id, "maverick_23");
  EXPECT_EQ(entries[0].username, "Maverick_23");
  EXPECT_EQ(entries[0].display_name, "Mav");
  EXPECT_EQ(entries[0].user_id, 42u);
  EXPECT_EQ(entries[0].avatar_url, "https://img.test/42.png");
  EXPECT_EQ(entries[0].created, "2016-05-01T00:00:00Z");
  EXPECT_TRUE(entries[0].verified);
  EXPECT_EQ(entries[0].captures, 1u);

  std::ifstream file(data.path() / "roaming" / identity::app_identifier / "history.json");
  ASSERT_TRUE(file) << "history.json was not written";
  std::stringstream saved;
  saved << file.rdbuf();
  // The file has a space after the colon while the event payload checked below has none, so the
  // two texts cannot be compared with each other directly.
  EXPECT_NE(saved.str().find("\"username\": \"Maverick_23\""), std::string::npos) << saved.str();

  const auto emitted = events.events();
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0].window_label, "main");
  EXPECT_EQ(emitted[0].event, "lumiro://history");
  // Only the start of the payload is compared; the fields after userId are left open.
  EXPECT_TRUE(emitted[0].json_payload.starts_with(
      R"([{"id":"maverick_23","username":"Maverick_23","displayName":"Mav","userId":42,)"))
      << emitted[0].json_payload;

  const auto states = shell.states();
  ASSERT_EQ(states.size(), 3u);
  const auto* done = std::get_if<OverlayDone>(&states.back());
  ASSERT_NE(done, nullptr);
  EXPECT_EQ(done->result.candidate.username, "Maverick_23");
  // The region is 300 x 100 centred on the pointer: 550 - 150 = 400 and 352 - 50 = 302.
  EXPECT_EQ(done->result.region, (Rect{400, 302, 300, 100}));
  const auto operations = shell.overlay.operations();
  // Guards the end() - 3 below, which would otherwise step before the beginning.
  ASSERT_GE(operations.size(), 3u);
  EXPECT_EQ((std::vector<std::string>(operations.end() - 3, operations.end())),
            (std::vector<std::string>{"show", "set_focus", "play_entrance"}));
}

}  // namespace
}  // namespace tavrin
