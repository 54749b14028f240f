/*
 * Checks what read_keybinds accepts, repairs and refuses. The two lists are treated differently: a
 * bad element in `global` is dropped on its own, while a bad one in `capture`, or a missing or
 * wrongly typed `global`, fails the whole read. The refusals are table-driven, each row pairing a
 * text with the start of the error it must produce.
 */
#include "config/keybinds_json.h"

#include <gtest/gtest.h>

#include "json/json_text.h"

namespace tavrin {
namespace {

TEST(KeybindsReader, DefaultsReadBackUnchanged) {
  const auto text = json::pretty_text(keybinds_to_json(default_keybinds())).value();
  EXPECT_EQ(read_keybinds(text).value(), default_keybinds());
}

TEST(KeybindsReader, GlobalElementsThatFailAreDroppedOneByOne) {
  // Only the second and last elements survive. The others have an unknown action, no combo, a
  // numeric combo, a bare string and a repeated key. The last one shows that an array is also
  // accepted, read by position as action and then combo.
  auto keybinds = read_keybinds(R"({"capture":[],"global":[
      {"action":"openMenu","combo":"F1"},
      {"action":"closeOverlay","combo":"Escape"},
      {"action":"copyUsername"},
      {"action":"copyRawText","combo":7},
      "not a binding",
      {"action":"copyRawText","combo":"F2","action":"copyUsername"},
      ["copyRawText","F3"]]})");
  ASSERT_TRUE(keybinds) << keybinds.error().log_text();
  EXPECT_EQ(keybinds->global,
            (std::vector<GlobalKeybind>{{GlobalAction::CloseOverlay, "Escape"}, {GlobalAction::CopyRawText, "F3"}}));
}

TEST(KeybindsReader, CaptureDefaultsForNameAndPlatform) {
  // Name and platform may be left out, and an empty combo is valid, but isPrimary has to be
  // present.
  auto keybinds = read_keybinds(R"({"capture":[{"id":"kb_1","combo":"","isPrimary":false}],"global":[]})");
  ASSERT_TRUE(keybinds) << keybinds.error().log_text();
  EXPECT_EQ(keybinds->capture.at(0), (CaptureKeybind{"kb_1", "", false, "", Platform::Any}));
}

struct Refusal {
  std::string name;
  std::string text;
  std::string error;
  // Lets a failing case print its name instead of its raw bytes.
  friend std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.name; }
};

class KeybindsReaderRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(KeybindsReaderRefuses, TheWholeFile) {
  auto keybinds = read_keybinds(GetParam().text);
  ASSERT_FALSE(keybinds);
  // rfind from position 0 is a prefix test, so a row may give just the start of a message, as
  // GlobalNull does.
  EXPECT_EQ(keybinds.error().payload().rfind(GetParam().error, 0), 0u) << keybinds.error().payload();
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeybindsReaderRefuses,
    ::testing::Values(Refusal{"UnknownPlatform",
                              R"({"capture":[{"id":"a","combo":"X","isPrimary":true,"platform":"linux"}],"global":[]})",
                              "unknown variant \"linux\", expected one of `any`, `windows` or `macos`"},
                      Refusal{"MissingGlobal", R"({"capture":[]})", "missing field `global`"},
                      Refusal{"GlobalNotAList", R"({"capture":[],"global":{"action":"closeOverlay","combo":"Escape"}})",
                              "invalid type: map, expected a sequence"},
                      Refusal{"GlobalNull", R"({"capture":[],"global":null})", "invalid type: null"},
                      Refusal{"CaptureMissingIsPrimary", R"({"capture":[{"id":"a","combo":"X"}],"global":[]})",
                              "missing field `isPrimary`"},
                      Refusal{"DuplicateInCapture",
                              R"({"capture":[{"id":"a","id":"b","combo":"X","isPrimary":true}],"global":[]})",
                              "duplicate field `id`"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tavrin
