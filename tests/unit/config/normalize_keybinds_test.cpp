#include "config/normalize_keybinds.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

Keybinds with_capture_ids(std::vector<std::string> ids) {
  Keybinds keybinds = default_keybinds();
  keybinds.capture.clear();
  for (auto& id : ids) keybinds.capture.push_back({.id = id, .combo = "F9", .is_primary = false, .name = id});
  return keybinds;
}

std::vector<std::string> ids_of(const Keybinds& keybinds) {
  std::vector<std::string> out;
  for (const auto& b : keybinds.capture) out.push_back(b.id);
  return out;
}

TEST(NormalizeKeybinds, DuplicateCaptureIdsGetTheLowestFreeNumber) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {{"a", "b", "a", "kb_1"}, {"a", "b", "kb_2", "kb_1"}},
      {{"x", "x", "x"}, {"x", "kb_1", "kb_2"}},
      {{"kb_1", "kb_1"}, {"kb_1", "kb_2"}},
      {{"a", "b"}, {"a", "b"}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ids_of(normalize_keybinds(with_capture_ids(c.in))), c.out);
}

TEST(NormalizeKeybinds, ExactlyOnePrimary) {
  struct Case {
    std::vector<bool> in;
    std::vector<bool> out;
  };
  const Case cases[] = {
      {{true, true}, {true, false}},
      {{false, false, false}, {true, false, false}},
      {{false, true, true}, {false, true, false}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    Keybinds keybinds = with_capture_ids(std::vector<std::string>(c.in.size(), "x"));
    for (std::size_t i = 0; i < c.in.size(); ++i) keybinds.capture[i].is_primary = c.in[i];
    auto normalized = normalize_keybinds(keybinds);
    std::vector<bool> primaries;
    for (const auto& b : normalized.capture) primaries.push_back(b.is_primary);
    EXPECT_EQ(primaries, c.out);
  }
}

TEST(NormalizeKeybinds, MissingGlobalActionsAreAppendedInOrder) {
  Keybinds keybinds;
  keybinds.global = {{GlobalAction::CopyRawText, "F9"}};
  auto normalized = normalize_keybinds(keybinds);
  const std::vector<GlobalKeybind> expected = {{GlobalAction::CopyRawText, "F9"},
                                               {GlobalAction::CloseOverlay, "Escape"},
                                               {GlobalAction::CopyUsername, "CommandOrControl+Shift+C"}};
  EXPECT_EQ(normalized.global, expected);
}

TEST(NormalizeKeybinds, DuplicateGlobalActionsAndCombosAreLeftAlone) {
  Keybinds keybinds;
  keybinds.global = {{GlobalAction::CloseOverlay, "not a combo"},
                     {GlobalAction::CloseOverlay, "F2"},
                     {GlobalAction::CopyUsername, ""},
                     {GlobalAction::CopyRawText, "F3"}};
  EXPECT_EQ(normalize_keybinds(keybinds).global, keybinds.global);
}

TEST(NormalizeKeybinds, DefaultsAreAlreadyNormal) {
  EXPECT_EQ(normalize_keybinds(default_keybinds()), default_keybinds());
}

}  // namespace
}  // namespace tavrin
