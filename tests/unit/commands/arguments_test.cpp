/*
 * Checks the typed readers that commands use on their JSON arguments. Each reader takes a key and
 * gives either a value or a rejection text that names the key, the command and what was wrong. The
 * texts are compared in full, so any change of wording or quoting shows up here. The readers do
 * not convert between types, except that a whole number also counts as a number.
 */
#include "commands/arguments.h"

#include <gtest/gtest.h>

namespace tavrin::commands {
namespace {

using nlohmann::json;

TEST(Arguments, ReadersAndTheirRejectionTexts) {
  json args = json::parse(R"({"s":"x","n":1.5,"i":7,"b":true,"list":["a","b"],"nul":null,"num_text":"200",
                              "mixed":["a",5],"obj":{}})");
  Arguments a("resize_panel", args);

  EXPECT_EQ(a.string("s").value(), "x");
  EXPECT_EQ(a.number("n").value(), 1.5);
  EXPECT_EQ(a.number("i").value(), 7.0);
  EXPECT_EQ(a.boolean("b").value(), true);
  EXPECT_EQ(a.strings("list").value(), (std::vector<std::string>{"a", "b"}));
  // A null and an absent key both read as no value here, while the plain string reader rejects
  // both, each with its own text.
  EXPECT_EQ(a.optional_string("nul").value(), std::nullopt);
  EXPECT_EQ(a.optional_string("absent").value(), std::nullopt);
  EXPECT_EQ(a.optional_string("s").value(), "x");

  // Turns a success into a marker text, so a reader that wrongly accepts a value fails the
  // comparison instead of reading an error that is not there.
  auto text_of = [](const auto& result) { return result ? std::string("<ok>") : result.error(); };
  // Text that looks like a number is still a string and is rejected.
  EXPECT_EQ(text_of(a.number("num_text")),
            "invalid args `num_text` for command `resize_panel`: invalid type: string \"200\", expected a number");
  EXPECT_EQ(text_of(a.string("absent")),
            "invalid args `absent` for command `resize_panel`: command resize_panel missing required key absent");
  EXPECT_EQ(text_of(a.string("n")),
            "invalid args `n` for command `resize_panel`: invalid type: floating point 1.5, expected a string");
  EXPECT_EQ(text_of(a.boolean("i")),
            "invalid args `i` for command `resize_panel`: invalid type: integer 7, expected a boolean");
  EXPECT_EQ(text_of(a.string("nul")),
            "invalid args `nul` for command `resize_panel`: invalid type: null, expected a string");
  // One wrong element rejects the whole list. The text names the key of the list and the type of
  // the element, but not its position.
  EXPECT_EQ(text_of(a.strings("mixed")),
            "invalid args `mixed` for command `resize_panel`: invalid type: integer 5, expected a string");
  EXPECT_EQ(text_of(a.strings("obj")),
            "invalid args `obj` for command `resize_panel`: invalid type: map, expected a sequence of strings");
  EXPECT_EQ(text_of(a.optional_string("b")),
            "invalid args `b` for command `resize_panel`: invalid type: boolean true, expected a string or null");
}

// A variant name is turned into an enumerator by its position in the list of names.
TEST(Arguments, VariantNames) {
  enum class Platform { Any, Windows, Macos };
  json args = json::parse(R"({"platform":"linux","ok":"macos","num":3})");
  Arguments a("label_capture_keybind", args);
  // The order must follow the enumerators: "macos" is at index 2 and becomes Platform::Macos.
  // Swapping two names would silently return the wrong value. The rejection text lists the names
  // in this order too.
  constexpr std::array<std::string_view, 3> names = {"any", "windows", "macos"};
  auto read = [&](std::string_view key) { return a.variant<Platform>(key, names); };
  EXPECT_EQ(read("ok").value(), Platform::Macos);
  EXPECT_EQ(read("platform").error(),
            "invalid args `platform` for command `label_capture_keybind`: unknown variant `linux`, expected one of "
            "`any`, `windows`, `macos`");
  EXPECT_EQ(read("num").error(),
            "invalid args `num` for command `label_capture_keybind`: invalid type: integer 3, expected a variant name");
  EXPECT_EQ(read("gone").error(),
            "invalid args `gone` for command `label_capture_keybind`: command label_capture_keybind missing required "
            "key gone");
}

// Arguments that are an array behave like an object without keys: optional readers give no value
// and required ones reject.
TEST(Arguments, ANonObjectArgumentValueHasNoKeys) {
  json args = json::array({1, 2});
  Arguments a("history", args);
  EXPECT_EQ(a.optional_string("id").value(), std::nullopt);
  EXPECT_FALSE(a.string("id"));
}

TEST(Arguments, ProgressChannel) {
  json args =
      json::parse(R"({"good":{"channel":"tavrin://channel/abc-1"},"bad":{"channel":"lumiro://history"},"num":4})");
  std::vector<std::string> sent;
  // The channel name from the JSON goes to this factory, which decides where the messages go.
  // Putting the name before each message shows that the right channel was opened.
  Arguments a("install_update", args, [&](const std::string& name) {
    return ProgressChannel([&sent, name](std::string json) { sent.push_back(name + " " + json); });
  });
  auto channel = a.channel("good");
  ASSERT_TRUE(channel);
  channel->send(R"({"event":"installing"})");
  EXPECT_EQ(sent, (std::vector<std::string>{R"(tavrin://channel/abc-1 {"event":"installing"})"}));
  // This one has the correct shape, so the refusal comes from the name alone; the number below is
  // refused for its type.
  EXPECT_FALSE(a.channel("bad"));  // may not name an arbitrary event
  EXPECT_FALSE(a.channel("num"));
}

}  // namespace
}  // namespace tavrin::commands
