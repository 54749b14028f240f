/*
 * Checks which JSON texts read_settings accepts, what it fills in for absent keys, and how it
 * words a refusal. Accepted input is mostly built as a JSON value and turned into text, while
 * refused input is written as raw text, because malformed or duplicate members cannot be held in
 * such a value. Reading is all or nothing: one bad member fails the whole read. Values are checked
 * against their types here, not against the tighter limits of sanitize_settings.
 */
#include "config/settings_json.h"

#include <gtest/gtest.h>

#include "json/json_text.h"

namespace tavrin {
namespace {

using nlohmann::ordered_json;

// The smallest behaviour object a reader accepts: its four required keys.
ordered_json required_behaviour() {
  return {{"verifyWithRoblox", false}, {"copyOnDetect", true}, {"dismissAfterMs", 2000}, {"closeToTray", false}};
}

// The capture has no display id, which reads as none, and its 10 by 20 differs from the 300 by 100
// of sanitized settings.
ordered_json settings_with(ordered_json behaviour) {
  return {{"capture", {{"width", 10}, {"height", 20}}}, {"behaviour", std::move(behaviour)}};
}

// Goes through text so that tests built from values take the same parsing path as a stored file.
Result<Settings> read(const ordered_json& value) { return read_settings(json::compact_text(value).value()); }

TEST(SettingsReader, MissingOptionalKeysTakeTheReadersOwnDefaults) {
  auto settings = read(settings_with(required_behaviour()));
  ASSERT_TRUE(settings) << settings.error().log_text();
  // The four required keys are checked first with the values given, then the keys left out.
  const auto& b = settings->behaviour;
  EXPECT_EQ(settings->capture, (CaptureSettings{10, 20, std::nullopt}));
  EXPECT_FALSE(b.verify_with_roblox);
  EXPECT_TRUE(b.copy_on_detect);
  EXPECT_EQ(b.dismiss_after_ms, 2000u);
  EXPECT_FALSE(b.close_to_tray);
  // Missing reads as true:
  EXPECT_TRUE(b.capture_enabled);
  EXPECT_TRUE(b.keep_history);
  EXPECT_TRUE(b.ding_punishments);
  EXPECT_TRUE(b.ding_shifts);
  // ...and as false, unlike default_settings:
  EXPECT_FALSE(b.alert_sounds);
  EXPECT_FALSE(b.desktop_notifications);
  EXPECT_FALSE(b.rich_presence);
  EXPECT_FALSE(b.only_over_roblox);
  EXPECT_FALSE(b.hide_server);
  EXPECT_FALSE(b.debug_log);
  EXPECT_EQ(b.overlay_position, OverlayPosition::TopCenter);
  EXPECT_EQ(b.auto_shift, AutoShift::Off);
  EXPECT_EQ(b.ding_volume, 60);
  EXPECT_TRUE(b.alerts.empty());
}

TEST(SettingsReader, WrittenSettingsReadBackUnchanged) {
  Settings settings = default_settings();
  settings.capture.display_id = 4;
  settings.behaviour.overlay_position = OverlayPosition::BottomRight;
  settings.behaviour.auto_shift = AutoShift::Automatic;
  // The largest values the two number fields hold. Both lie above the sanitizer's limits of 100
  // and 30000, so this also shows that reading does not clamp. The alert's server adds a quote, a
  // newline and a two-byte character, which must survive escaping and parsing.
  settings.behaviour.ding_volume = 255;
  settings.behaviour.dismiss_after_ms = 18446744073709551615u;
  settings.behaviour.alerts.push_back(
      CustomAlert{"a1", AlertKind::Join, "PlayerOne", true, "123", "Caf\xc3\xa9 \"Night\"\n"});
  auto text = json::compact_text(settings_to_json(settings)).value();
  EXPECT_EQ(read_settings(text).value(), settings);
}

TEST(SettingsReader, AlertWithoutGuildAndServerReadsWithBothEmpty) {
  auto behaviour = required_behaviour();
  // The outer braces make a list of one alert and the inner ones an object of name and value
  // pairs.
  behaviour["alerts"] = {{{"id", "x"}, {"kind", "punishment"}, {"value", "Kick"}, {"enabled", true}}};
  auto settings = read(settings_with(behaviour));
  ASSERT_TRUE(settings) << settings.error().log_text();
  EXPECT_EQ(settings->behaviour.alerts.at(0), (CustomAlert{"x", AlertKind::Punishment, "Kick", true, "", ""}));
}

TEST(SettingsReader, UnknownKeysAreSkippedAndNotWrittenBack) {
  auto behaviour = required_behaviour();
  // The value is nested, so skipping the key means passing over everything inside it.
  behaviour["futureFeature"] = {{"nested", {1, 2, 3}}};
  auto settings = read(settings_with(behaviour));
  ASSERT_TRUE(settings) << settings.error().log_text();
  EXPECT_EQ(json::compact_text(settings_to_json(*settings)).value().find("futureFeature"), std::string::npos);
}

TEST(SettingsReader, RecordsMayComeAsPositionalArrays) {
  // Elements are taken by position. Only six of the 18 behaviour elements are given: enough to
  // cover the four required fields, with the overlay position last.
  auto settings = read_settings(R"([[640, 480, 1], [false, true, false, 0, true, "center"]])");
  ASSERT_TRUE(settings) << settings.error().log_text();
  EXPECT_EQ(settings->capture, (CaptureSettings{640, 480, 1}));
  EXPECT_FALSE(settings->behaviour.capture_enabled);
  EXPECT_EQ(settings->behaviour.overlay_position, OverlayPosition::Center);
  EXPECT_TRUE(settings->behaviour.keep_history);  // trailing elements left out take their defaults
}

struct Refusal {
  std::string name;
  std::string text;
  // Only the start is compared, because the position in the text follows it.
  std::string error;  // the start of the error text
  friend std::ostream& operator<<(std::ostream& out, const Refusal& c) { return out << c.name; }
};

class SettingsReaderRefuses : public ::testing::TestWithParam<Refusal> {};

TEST_P(SettingsReaderRefuses, TheWholeRead) {
  auto settings = read_settings(GetParam().text);
  ASSERT_FALSE(settings);
  const auto& text = settings.error().payload();
  EXPECT_EQ(text.rfind(GetParam().error, 0), 0u) << text;
  // The position must be there even for an empty text or a value of the wrong type at the top.
  EXPECT_NE(text.find(" at line "), std::string::npos) << text;
}

std::string with_behaviour(const std::string& extra) {
  // The extra text lands right after the last required member, so it has to begin with a comma.
  // The object is valid without it, which leaves the extra member as the sole cause of a refusal.
  return R"({"capture":{"width":1,"height":2},"behaviour":{"verifyWithRoblox":true,"copyOnDetect":true,)"
         R"("dismissAfterMs":0,"closeToTray":true)" +
         extra + "}}";
}

// Range cases sit just outside the type: 256 for 8 bits, 4294967296 for 32. Unknown keys are
// skipped, yet repeating one is still an error. A positional array may omit optional elements but
// not required ones: capture [1,2] passes in the rows that fail later, while [1] lacks the height.
// The first error met is the one reported, so in MissingWidth the empty behaviour, which lacks
// required keys too, is not mentioned.
INSTANTIATE_TEST_SUITE_P(
    Rules, SettingsReaderRefuses,
    ::testing::Values(
        Refusal{
            "MissingCloseToTray",
            R"({"capture":{"width":1,"height":2},"behaviour":{"verifyWithRoblox":true,"copyOnDetect":true,"dismissAfterMs":0}})",
            "missing field `closeToTray`"},
        Refusal{"MissingCapture", R"({"behaviour":[true,true,true,0,true]})", "missing field `capture`"},
        Refusal{"MissingWidth", R"({"capture":{"height":2},"behaviour":{}})", "missing field `width`"},
        Refusal{"DuplicateKey", with_behaviour(R"(,"closeToTray":false)"), "duplicate field `closeToTray`"},
        Refusal{"DuplicateUnknownKey", with_behaviour(R"(,"x":1,"x":2)"), "duplicate field `x`"},
        Refusal{"CapitalisedVariant", with_behaviour(R"(,"overlayPosition":"TopCenter")"),
                "unknown variant \"TopCenter\""},
        Refusal{"UnknownAutoShift", with_behaviour(R"(,"autoShift":"sometimes")"), "unknown variant \"sometimes\""},
        Refusal{"NegativeVolume", with_behaviour(R"(,"dingVolume":-1)"), "invalid value: integer `-1`"},
        Refusal{"VolumeOver255", with_behaviour(R"(,"dingVolume":256)"), "invalid value: integer `256`"},
        Refusal{"FractionalVolume", with_behaviour(R"(,"dingVolume":5.5)"), "invalid type: floating point"},
        Refusal{"NegativeWidth", R"({"capture":{"width":-1,"height":2},"behaviour":{}})",
                "invalid value: integer `-1`"},
        Refusal{"WidthOver32Bits", R"({"capture":{"width":4294967296,"height":2},"behaviour":{}})", "invalid value"},
        Refusal{"StringBool", with_behaviour(R"(,"keepHistory":"yes")"),
                "invalid type: string \"yes\", expected a boolean"},
        Refusal{"NullBool", with_behaviour(R"(,"keepHistory":null)"), "invalid type: null"},
        Refusal{"AlertsNotAList", with_behaviour(R"(,"alerts":{})"), "invalid type: map, expected a sequence"},
        Refusal{
            "OneBadAlertFailsTheList",
            with_behaviour(
                R"(,"alerts":[{"id":"a","kind":"join","value":"abc","enabled":true},{"id":"b","kind":"ban","value":"x","enabled":true}])"),
            "unknown variant \"ban\""},
        Refusal{"ShortPositionalArray", R"({"capture":[1],"behaviour":{}})",
                "invalid length 1, expected struct CaptureSettings with 3 elements"},
        Refusal{"LongPositionalArray", R"({"capture":[1,2,null,4],"behaviour":{}})", "invalid length 4"},
        Refusal{"BehaviourArrayEndsBeforeRequired", R"({"capture":[1,2],"behaviour":[true,true]})",
                "invalid length 2, expected struct BehaviourSettings with 18 elements"},
        Refusal{"NotAnObject", "42", "invalid type: integer `42`, expected struct Settings"},
        Refusal{"TrailingValue", R"({"capture":[1,2],"behaviour":[true,true,true,0,true]} {})", "parse error"},
        Refusal{"Empty", "", "parse error"}),
    [](const auto& info) { return info.param.name; });

TEST(SettingsReader, MissingFieldNamesTheEndOfItsObject) {
  auto settings = read_settings("{\n  \"capture\": {\n    \"height\": 2\n  },\n  \"behaviour\": {}\n}");
  ASSERT_FALSE(settings);
  EXPECT_EQ(settings.error().payload(), "missing field `width` at line 4, column 3");
}

}  // namespace
}  // namespace tavrin
