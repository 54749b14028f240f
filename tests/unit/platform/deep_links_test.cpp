/*
 * Feeds argument lists to DeepLinks and checks its two results: the events it emits and the links
 * that current() returns. Both tests mix good links with ones to be refused, so a refused link
 * must neither be announced nor replace a recorded one.
 */
#include "platform/deep_links.h"

#include <gtest/gtest.h>

#include "platform/fake/recording_event_emitter.h"

namespace tavrin::platform {
namespace {

TEST(DeepLinks, OnlyLinksOfOurSchemeAreTakenAndAnnounced) {
  fake::RecordingEventEmitter events;
  DeepLinks links({"jix"}, events);
  // Bytes that are not UTF-8 are no link: neither taken nor announced, and nothing throws.
  const std::vector<std::string> args = {"/usr/bin/tavrin", "jix://auth?ticket=\xff\xfe", "https://not-ours.example",
                                         "JIX://one",       "jix://caf\xc3\xa9",          "jix:",
                                         "jix://a b"};
  ASSERT_NO_THROW(links.handle_arguments(args));
  std::vector<std::string> announced;
  for (const auto& event : events.events()) {
    EXPECT_EQ(event.event, deep_link_event);
    // One link goes out once per page, so looking at a single window gives each link once and in
    // order.
    if (event.window_label == "main") announced.push_back(event.json_payload);
  }
  EXPECT_EQ(announced, (std::vector<std::string>{"[\"JIX://one\"]", "[\"jix://café\"]"}));
  EXPECT_EQ(events.events().size(), 6u);  // each to the three pages
  // The later link replaces the earlier one; the two do not pile up.
  EXPECT_EQ(links.current(), (std::vector<std::string>{"jix://café"}));
}

TEST(DeepLinks, TheProgramsOwnStartRecordsWithoutAnnouncing) {
  fake::RecordingEventEmitter events;
  DeepLinks links({"jix"}, events);
  links.handle_arguments({"jix://auth?ticket=x", "jix://\xc3"}, /*announce=*/false);
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(links.current(), (std::vector<std::string>{"jix://auth?ticket=x"}));
}

}  // namespace
}  // namespace tavrin::platform
