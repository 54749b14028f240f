/*
 * Registers a link scheme in temporary data and config folders and compares the files written
 * there with the expected text. with_default_handler() is also tested alone, as it turns one
 * mimeapps text into another without touching files. The last test covers the receiving side,
 * where DeepLinks picks links out of a program's arguments.
 */
#include "platform/linux/scheme_registration.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/deep_links.h"
#include "platform/fake/recording_event_emitter.h"
#include "support/temp_dir.h"

namespace tavrin::platform::linux_desktop {
namespace {

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison.
std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SchemeRegistration, WritesTheDesktopEntryAndKeepsOtherDefaults) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "config");
  {
    // The block closes the stream, which puts the text on disk before register_schemes() reads it.
    std::ofstream out(dir.path() / "config" / "mimeapps.list");
    out << "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/jix=old.desktop\n\n[Added "
           "Associations]\n"
           "image/png=viewer.desktop;\n";
  }
  // The program path has a space and a dollar sign to test the quoting: the Exec line must put it
  // in double quotes and the dollar sign behind a backslash.
  SchemeRegistration where{"app.tavrin.desk", "Tavrin", "/opt/my apps/tav$rin", dir.path() / "data",
                           dir.path() / "config"};
  ASSERT_TRUE(register_schemes(where, {"jix"}));
  std::string entry = read(dir.path() / "data" / "applications" / "app.tavrin.desk.desktop");
  EXPECT_NE(entry.find("Exec=\"/opt/my apps/tav\\$rin\" %u\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=x-scheme-handler/jix;\n"), std::string::npos);
  EXPECT_EQ(read(dir.path() / "config" / "mimeapps.list"),
            "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/jix=app.tavrin.desk.desktop\n\n"
            "[Added Associations]\nimage/png=viewer.desktop;\n");
  // Registering again changes nothing.
  ASSERT_TRUE(register_schemes(where, {"jix"}));
  // The first and the last match are at the same place, so the line was not added twice.
  EXPECT_EQ(read(dir.path() / "config" / "mimeapps.list").find("jix=app.tavrin.desk.desktop"),
            read(dir.path() / "config" / "mimeapps.list").rfind("jix=app.tavrin.desk.desktop"));
}

TEST(SchemeRegistration, MimeappsWithoutADefaultsSection) {
  // Empty text gets the section with no blank line before it; existing text is kept and a blank
  // line set between.
  EXPECT_EQ(with_default_handler("", "jix", "a.desktop"), "[Default Applications]\nx-scheme-handler/jix=a.desktop\n");
  EXPECT_EQ(with_default_handler("[Added Associations]\nx=y\n", "jix", "a.desktop"),
            "[Added Associations]\nx=y\n\n[Default Applications]\nx-scheme-handler/jix=a.desktop\n");
}

TEST(DeepLinks, OnlyLinksOfTheSchemeAreTakenInOrder) {
  fake::RecordingEventEmitter events;
  DeepLinks links({"jix"}, events);
  // The scheme matches in any case and needs no slashes, but something must follow the colon. The
  // last argument has 5006 characters and is refused for its length.
  links.handle_arguments({"/usr/bin/tavrin", "jix://auth?ticket=x", "https://example.org", "JIX:other",
                          "jix:", "jix://with space", std::string("jix://") + std::string(5000, 'a')});
  std::vector<std::string> main_payloads;
  for (const auto& event : events.events()) {
    EXPECT_EQ(event.event, "deep-link://new-url");
    if (event.window_label == "main") main_payloads.push_back(event.json_payload);
  }
  EXPECT_EQ(main_payloads, (std::vector<std::string>{R"(["jix://auth?ticket=x"])", R"(["JIX:other"])"}));
  EXPECT_EQ(links.current(), (std::vector<std::string>{"JIX:other"}));

  fake::RecordingEventEmitter quiet;
  DeepLinks start({"jix"}, quiet);
  // Before the first link there is no value at all, which differs from an empty list.
  EXPECT_EQ(start.current(), std::nullopt);
  start.handle_arguments({"jix://start"}, /*announce=*/false);
  EXPECT_TRUE(quiet.events().empty());
  EXPECT_EQ(start.current(), (std::vector<std::string>{"jix://start"}));
}

}  // namespace
}  // namespace tavrin::platform::linux_desktop
