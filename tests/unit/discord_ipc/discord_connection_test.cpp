/*
 * Runs DiscordConnection over real Unix sockets in a temporary folder, with FakeDiscordPeer
 * answering from its own thread. A test starts a peer on a numbered socket, connects or shows an
 * activity, then checks the result, whether the connection stayed open and the exact frames
 * received. Op 0 is the handshake, op 1 a command or reply, op 2 the close frame. The peer records
 * a frame before answering it, so frames() is complete once a call has had its reply; a close
 * frame gets no reply, and tests must use wait_for_frames for it.
 */
#include "discord_ipc/discord_connection.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>

#include "fake_discord_peer.h"
#include "platform/linux/unix_socket_stream.h"
#include "support/case_text.h"
#include "support/temp_dir.h"

namespace tavrin::discord_ipc {
namespace {

using testing::FakeDiscordPeer;
using testing::PeerAnswer;
using testing::PeerFrame;
using testing::raw_frame;

constexpr std::int64_t test_pid = 4242;

// Counts pieces, not bytes: 256 times "€" is 768 bytes of UTF-8.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A refusal carrying `message`, as the reply to the first activity request.
std::string refusal_with(const std::string& message) {
  // The message goes into the JSON unescaped, so it must not contain quotes, backslashes or
  // control characters.
  return R"({"evt":"ERROR","nonce":"jix-1","data":{"message":")" + message + R"("}})";
}

// Carries an image and a join code, which bring in the small image, its text and the second button
// of the request.
presence::PresenceUpdate full_update() {
  return {.name = "ER:LC",
          .details = "On Duty",
          .small_image = "https://cdn.discordapp.com/icons/1/a.png",
          .join_code = "abc123"};
}

class DiscordConnectionTest : public ::testing::Test {
 protected:
  std::filesystem::path socket(int i) const { return dir_.path() / ("discord-ipc-" + std::to_string(i)); }
  DiscordConnection client(std::chrono::milliseconds reply_timeout = DiscordConnection::default_reply_timeout) {
    // The connector is given the temporary folder alone, so the sockets a test creates there
    // decide what it finds.
    std::vector<std::filesystem::path> folders{dir_.path()};
    return DiscordConnection(std::make_unique<platform::linux_desktop::UnixSocketConnector>(folders), test_pid,
                             reply_timeout);
  }

  testing::TempDir dir_;
};

TEST_F(DiscordConnectionTest, UsesTheFirstPipeThatAcceptsAndSendsTheExactHandshake) {
  // Numbers 0 to 2 don't exist, so the search has to go on past missing sockets.
  FakeDiscordPeer peer(socket(3));
  auto connection = client();
  ASSERT_TRUE(connection.connect());
  EXPECT_TRUE(connection.is_open());
  auto frames = peer.frames();
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].op, 0u);
  EXPECT_EQ(frames[0].body, R"({"client_id":"1093847562019384756","v":1})");
}

TEST_F(DiscordConnectionTest, NoPipeMeansDiscordIsNotOpen) {
  auto connection = client();
  EXPECT_EQ(connection.connect().error(), "Discord isn't open");
  EXPECT_FALSE(connection.is_open());
}

TEST_F(DiscordConnectionTest, SkipsAStaleSocketAndAPlainFileOfThatName) {
  std::ofstream(socket(0)) << "not a socket";
  {
    // A socket left behind by a client that died: it exists but nobody listens.
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket(1).c_str(), sizeof(address.sun_path) - 1);
    // Closing a bound socket doesn't delete its file, so discord-ipc-1 stays on disk for the
    // search to run into.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
  FakeDiscordPeer peer(socket(2));
  auto connection = client();
  EXPECT_TRUE(connection.connect());
}

TEST_F(DiscordConnectionTest, IgnoresASocketOwnedByAnotherUser) {
  FakeDiscordPeer stranger(socket(0));
  // Giving a file away needs the privilege to change owners, so without it the test stops here.
  // The group argument of -1 leaves the group as it is.
  ASSERT_EQ(::chown(socket(0).c_str(), ::geteuid() + 1000, static_cast<gid_t>(-1)), 0);
  auto connection = client();
  EXPECT_EQ(connection.connect().error(), "Discord isn't open");
  // The peer was listening all along, so the owner alone made the difference, and not even a
  // handshake was sent to it.
  EXPECT_TRUE(stranger.frames().empty());
}

struct HandshakeCase {
  std::string reply;
  bool opens;
  std::string error;

  // GoogleTest finds this by argument-dependent look-up and prints it for the parameter instead of
  // its default dump.
  friend void PrintTo(const HandshakeCase& c, std::ostream* out) { *out << tavrin::testing::case_text(c.reply); }
};

class HandshakeReplies : public DiscordConnectionTest, public ::testing::WithParamInterface<HandshakeCase> {};

TEST_P(HandshakeReplies, OpenOnReadyOtherwiseFailAndClose) {
  const auto& c = GetParam();
  FakeDiscordPeer peer(socket(0), [&](const PeerFrame& frame) -> PeerAnswer {
    if (frame.op == 0) return {raw_frame(1, c.reply)};
    return {};
  });
  auto connection = client();
  auto result = connection.connect();
  EXPECT_EQ(connection.is_open(), c.opens);
  if (c.opens) {
    EXPECT_TRUE(result);
    return;
  }
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), c.error);
  // The close frame is sent without waiting for an answer, so it may arrive after connect() has
  // returned.
  ASSERT_TRUE(peer.wait_for_frames(2));
  EXPECT_EQ(peer.frames()[1].op, 2u);
  EXPECT_EQ(peer.frames()[1].body, "{}");
}

// Only READY opens the connection. A refusal passes on its message if that is a string; a number,
// a missing message or a reply that isn't an object gives the general text. The last case shows
// the cut: 100,000 characters come back as 256.
INSTANTIATE_TEST_SUITE_P(
    Table, HandshakeReplies,
    ::testing::Values(HandshakeCase{R"({"evt":"READY","data":{"user":{"id":"1"}},"extra":[1,2]})", true, ""},
                      HandshakeCase{R"({"evt":"ERROR","data":{"code":4000,"message":"Invalid Client ID"}})", false,
                                    "Invalid Client ID"},
                      HandshakeCase{R"({"cmd":"DISPATCH"})", false, "Discord refused the connection"},
                      HandshakeCase{R"({"evt":"ERROR","data":{"message":7}})", false, "Discord refused the connection"},
                      HandshakeCase{R"(["READY"])", false, "Discord refused the connection"},
                      HandshakeCase{R"({"evt":"ERROR","data":{"message":")" + repeated("y", 100'000) + R"("}})", false,
                                    repeated("y", 256)}));

TEST_F(DiscordConnectionTest, ActivityBodiesAreByteExact) {
  FakeDiscordPeer peer(socket(0));
  auto connection = client();
  // No connect() comes first: show_activity opens the connection itself, which is why the
  // handshake is frame 0 and the activities are frames 1 and 2. The last argument becomes the
  // number in the nonce, here jix-1.
  ASSERT_TRUE(connection.show_activity(full_update(), 1700000000, 1));
  // A start time of 0 leaves out timestamps, and unset fields are dropped rather than sent empty.
  ASSERT_TRUE(connection.show_activity({.details = "Browsing"}, 0, 2));
  auto frames = peer.frames();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[1].op, 1u);
  // Compared as text, so key order counts too: the keys of every object are in alphabetical order.
  EXPECT_EQ(
      frames[1].body,
      R"({"args":{"activity":{"assets":{"large_image":"512x512","large_text":"Tavrin",)"
      R"("small_image":"https://cdn.discordapp.com/icons/1/a.png","small_text":"policeroleplay.community/join/abc123"},)"
      R"("buttons":[{"label":"Jix","url":"https://tavrin.app"},)"
      R"({"label":"Join Server","url":"https://policeroleplay.community/join/abc123"}],)"
      R"("details":"On Duty","name":"ER:LC","timestamps":{"start":1700000000},"type":0},"pid":4242},)"
      R"("cmd":"SET_ACTIVITY","nonce":"jix-1"})");
  EXPECT_EQ(frames[2].body,
            R"({"args":{"activity":{"assets":{"large_image":"512x512","large_text":"Tavrin"},)"
            R"("buttons":[{"label":"Jix","url":"https://tavrin.app"}],"details":"Browsing","type":0},"pid":4242},)"
            R"("cmd":"SET_ACTIVITY","nonce":"jix-2"})");
}

TEST_F(DiscordConnectionTest, SkipsUnrelatedEventsBeforeTheMatchingReply) {
  FakeDiscordPeer peer(socket(0), [](const PeerFrame& frame) -> PeerAnswer {
    if (frame.op != 1) return testing::well_behaved(frame);
    auto bytes = raw_frame(1, R"({"cmd":"DISPATCH","evt":"ACTIVITY_JOIN","data":{}})");
    // Has the right command and is a refusal, but carries an older nonce. Only the nonce tells it
    // apart from the real reply, and taking it would fail the call.
    auto stale = raw_frame(1, R"({"cmd":"SET_ACTIVITY","evt":"ERROR","nonce":"jix-0","data":{"message":"old"}})");
    auto reply = raw_frame(1, testing::command_reply_for(frame));
    // All three frames leave in one send, so the client can't count on one frame per read.
    bytes.insert(bytes.end(), stale.begin(), stale.end());
    bytes.insert(bytes.end(), reply.begin(), reply.end());
    return {bytes};
  });
  auto connection = client();
  EXPECT_TRUE(connection.show_activity({.details = "On Duty"}, 0, 1));
  EXPECT_TRUE(connection.is_open());
}

struct BadReplyCase {
  std::string label;
  std::vector<std::uint8_t> reply;
  bool close_after;
  std::string error;

  friend void PrintTo(const BadReplyCase& c, std::ostream* out) { *out << c.label; }
};

class BadActivityReplies : public DiscordConnectionTest, public ::testing::WithParamInterface<BadReplyCase> {};

TEST_P(BadActivityReplies, FailWithTheirTextAndCloseTheConnection) {
  const auto& c = GetParam();
  FakeDiscordPeer peer(socket(0), [&](const PeerFrame& frame) -> PeerAnswer {
    if (frame.op == 1) return {c.reply, c.close_after};
    return testing::well_behaved(frame);
  });
  // Keeps the Silence case short, as that one has to run into the timeout.
  auto connection = client(std::chrono::milliseconds(300));
  auto result = connection.show_activity({.details = "On Duty"}, 0, 1);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), c.error);
  // Closing matters after a failure: a late or half-read reply left in the stream would otherwise
  // be taken for part of the next one.
  EXPECT_FALSE(connection.is_open());
}

// Oversized announces 2,000,000 bytes and sends none, so it must be rejected by its header rather
// than by the timeout. ClosedMidFrame announces 100 and sends 9 before closing. The long refusals
// show that the limit of 256 counts characters, not bytes: 300 "ü" are cut to 256, which is 512
// bytes, and 256 "€" stay whole at 768 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, BadActivityReplies,
    ::testing::Values(
        BadReplyCase{"Oversized", raw_frame(1, "", 2'000'000), false, "Discord sent an unexpected reply"},
        BadReplyCase{"NotJson", raw_frame(1, "{nope"), false, "Discord sent an unexpected reply"},
        BadReplyCase{"Silence", {}, false, "Discord didn't answer"},
        BadReplyCase{"ClosedMidFrame", raw_frame(1, "{\"nonce\":", 100), true, "Discord closed the connection"},
        BadReplyCase{"ClosedMidHeader", {1, 0, 0}, true, "Discord closed the connection"},
        BadReplyCase{"RefusedWithMessage",
                     raw_frame(1, R"({"evt":"ERROR","nonce":"jix-1","data":{"message":"child \"activity\" fails"}})"),
                     false, "child \"activity\" fails"},
        BadReplyCase{"RefusedSilently", raw_frame(1, R"({"evt":"ERROR","nonce":"jix-1"})"), false,
                     "Discord refused the activity"},
        BadReplyCase{"RefusedAtLength", raw_frame(1, refusal_with(repeated("x", 1'000'000))), false,
                     repeated("x", 256)},
        BadReplyCase{"RefusedAtLengthInTwoByteCharacters", raw_frame(1, refusal_with(repeated("ü", 300))), false,
                     repeated("ü", 256)},
        BadReplyCase{"RefusedJustWithinTheLimit", raw_frame(1, refusal_with(repeated("€", 256))), false,
                     repeated("€", 256)}),
    [](const auto& info) { return info.param.label; });

TEST_F(DiscordConnectionTest, AFrameOfExactlyTheLimitIsRead) {
  FakeDiscordPeer peer(socket(0), [&](const PeerFrame& frame) -> PeerAnswer {
    if (frame.op != 1) return testing::well_behaved(frame);
    std::string body = R"({"nonce":"jix-1","p":")";
    // The opening text is 22 bytes and the closing quote and brace are 2, so 1,048,552 letters
    // bring the body to exactly 1,048,576. The 8 header bytes don't count towards the limit. The
    // reply has no evt and still passes as success.
    body += std::string(1'048'576 - body.size() - 2, 'x') + "\"}";
    return {raw_frame(1, body)};
  });
  auto connection = client();
  EXPECT_TRUE(connection.show_activity({.details = "On Duty"}, 0, 1));
}

TEST_F(DiscordConnectionTest, ClearSendsTheClearRequestAndTheCloseFrame) {
  FakeDiscordPeer peer(socket(0));
  auto connection = client();
  connection.clear_activity();  // closed: nothing is sent
  ASSERT_TRUE(connection.connect());
  connection.clear_activity();
  EXPECT_FALSE(connection.is_open());
  // Handshake, clear request and close frame; clear_activity closes the connection by itself.
  ASSERT_TRUE(peer.wait_for_frames(3));
  auto frames = peer.frames();
  EXPECT_EQ(frames[1].op, 1u);
  // The clear request is an ordinary SET_ACTIVITY that leaves out the activity, with a fixed word
  // in place of the number in its nonce.
  EXPECT_EQ(frames[1].body, R"({"args":{"pid":4242},"cmd":"SET_ACTIVITY","nonce":"jix-clear"})");
  EXPECT_EQ(frames[2].op, 2u);
  EXPECT_EQ(frames[2].body, "{}");
}

TEST_F(DiscordConnectionTest, APeerRestartedBetweenAttemptsIsReachedAgain) {
  auto connection = client(std::chrono::milliseconds(500));
  {
    FakeDiscordPeer first(socket(0));
    ASSERT_TRUE(connection.show_activity({.details = "On Duty"}, 0, 1));
  }
  // The first peer's destructor has closed its sockets and removed the file, so the same path can
  // be bound again.
  FakeDiscordPeer second(socket(0));
  // The old connection is dead: writing to it must not raise SIGPIPE, and the attempt
  // fails; the next one connects to the new peer.
  auto stale = connection.show_activity({.details = "On Duty"}, 0, 2);
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), "Discord closed the connection");
  EXPECT_FALSE(connection.is_open());
  EXPECT_TRUE(connection.show_activity({.details = "On Duty"}, 0, 3));
  // A handshake and the third update: the one that failed is not sent again after reconnecting.
  EXPECT_EQ(second.frames().size(), 2u);
}

}  // namespace
}  // namespace tavrin::discord_ipc
