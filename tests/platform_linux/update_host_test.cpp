/*
 * Runs the updater and its curl fetcher against a local HTTPS host, a Python child process that is
 * given a site folder and a certificate from the test CA. publish() signs an artefact and writes
 * it into that folder with a manifest pointing at it. Fetching and checking are called directly in
 * the test process, whereas installing runs in a copied probe program, because a successful
 * install replaces the program's file and restarts it. SetUp must finish before publish() or
 * config() is used, since base_ needs the port the host prints.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "../unit/updates/minisign_keys.h"
#include "platform/curl/curl_https_fetcher.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "test_ca.h"
#include "updates/updater.h"

namespace tavrin::platform::curl {
namespace {

using testing::MinisignKeys;

class UpdateHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(site_);
    server_ = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
        "/usr/bin/python3", std::string(TAVRIN_TEST_SOURCE_DIR) + "/tests/fakes/fake_update_host.py", site_.string(),
        ca_.server_certificate().string(), ca_.server_key().string()});
    auto port = server_->read_line();
    ASSERT_TRUE(port) << "the update host did not start";
    base_ = "https://127.0.0.1:" + *port;
  }

  CurlHttpsFetcher fetcher() {
    return CurlHttpsFetcher({.user_agent = "JixLumiro/1.0.2", .ca_file = ca_.ca_certificate().string()});
  }

  // Publishes `version` with `artefact`, signed with the test keys; `served` is what the
  // host actually sends (a tampered copy, for instance).
  void publish(const std::string& version, const std::string& artefact, std::optional<std::string> served = {}) {
    // The unnamed stream closes at the end of the statement, so the file is complete before sign()
    // reads it.
    std::ofstream(site_ / "tavrin", std::ios::binary) << artefact;
    std::string signature = keys_.sign(site_ / "tavrin");
    // Written after signing, so the signature still belongs to the original artefact and not to
    // these bytes.
    if (served) std::ofstream(site_ / "tavrin", std::ios::binary) << *served;
    nlohmann::json manifest = {
        {"version", version},
        {"notes", ""},
        {"pub_date", "2026-12-01T00:00:00Z"},
        {"platforms", {{"linux-x86_64", {{"url", base_ + "/tavrin"}, {"signature", testing::base64(signature)}}}}}};
    std::ofstream(site_ / "latest.json") << manifest.dump();
  }

  updates::UpdaterConfig config() const {
    return {.manifest_url = base_ + "/latest.json", .public_key = keys_.public_key_base64()};
  }

  // Destruction runs backwards, so the host is stopped before the site folder, the keys and the
  // certificates disappear.
  testing::TestCa ca_;
  MinisignKeys keys_;
  testing::TempDir dir_;
  std::filesystem::path site_ = dir_.path() / "site";
  std::unique_ptr<testing::ChildProcess> server_;
  std::string base_;
};

// Keeps the announced total of each block beside the bytes, so a test can tell a download with a
// known length from one without. The empty result means success.
class CollectingSink final : public DownloadSink {
 public:
  tl::expected<void, std::string> on_block(std::span<const std::uint8_t> block,
                                           std::optional<std::uint64_t> announced_total) override {
    totals.push_back(announced_total);
    bytes.append(reinterpret_cast<const char*>(block.data()), block.size());
    return {};
  }
  std::string bytes;
  std::vector<std::optional<std::uint64_t>> totals;
};

TEST_F(UpdateHostTest, FetchesOverTheTestCaAndCapsBodies) {
  std::ofstream(site_ / "file") << std::string(100000, 'z');
  auto client = fetcher();
  EXPECT_EQ(client.get_text(base_ + "/file", 200000)->size(), 100000u);
  EXPECT_EQ(client.get_text(base_ + "/file", 1000).error(), "the answer is larger than 1000 bytes");
  // Under /nolength the same file comes without an announced size, so the limit has to be enforced
  // on the bytes received, not on a header.
  EXPECT_EQ(client.get_text(base_ + "/nolength/file", 1000).error(), "the answer is larger than 1000 bytes");
  EXPECT_EQ(client.get_text(base_ + "/missing", 1000).error(), "the server answered 404");

  CollectingSink announced, unannounced;
  ASSERT_TRUE(client.download(base_ + "/file", 200000, announced));
  ASSERT_TRUE(client.download(base_ + "/nolength/file", 200000, unannounced));
  EXPECT_EQ(announced.bytes, unannounced.bytes);
  EXPECT_EQ(announced.totals.front(), 100000u);
  EXPECT_EQ(unannounced.totals.front(), std::nullopt);
}

TEST_F(UpdateHostTest, RefusesPlainHttpAndHostsItCannotTrust) {
  std::ofstream(site_ / "file") << "x";
  // Without ca_file the test CA is unknown to the fetcher, so the host's certificate must be
  // turned down.
  CurlHttpsFetcher system_trust({.user_agent = "JixLumiro/1.0.2"});
  EXPECT_FALSE(system_trust.get_text(base_ + "/file", 100));
  auto client = fetcher();
  // Nothing has to listen on this port: the error text shows that the address was refused for its
  // scheme.
  auto plain = client.get_text("http://127.0.0.1:9/latest.json", 100);
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error(), "refusing a non-https address: http://127.0.0.1:9/latest.json");
}

TEST_F(UpdateHostTest, CheckOffersOnlyAnotherVersion) {
  auto client = fetcher();
  publish("1.0.2", "same");
  // The check succeeds but holds nullopt, because 1.0.2 counts as the running version. The second
  // publish overwrites the manifest, and 1.0.4 is then offered.
  EXPECT_EQ(*updates::check_update(client, config()), std::nullopt);
  publish("1.0.4", "newer");
  EXPECT_EQ(*updates::check_update(client, config()), "1.0.4");
}

TEST_F(UpdateHostTest, AHostThatIsDownIsARuntimeError) {
  // Stopped only after SetUp has filled base_, so the address is well formed and just the
  // connection fails.
  server_->stop();
  auto client = fetcher();
  auto checked = updates::check_update(client, config());
  ASSERT_FALSE(checked);
  EXPECT_NE(std::move(checked.error()).to_page_error().find("E_RUNTIME"), std::string::npos);
}

class InstalledProgramTest : public UpdateHostTest {
 protected:
  void SetUp() override {
    UpdateHostTest::SetUp();
    std::filesystem::create_directories(program_.parent_path());
    // The probe is copied so that an install overwrites this copy and not the built program. Its
    // bytes are kept for comparison.
    std::filesystem::copy_file(TAVRIN_UPDATE_PROBE, program_);
    original_ = testing::read_file(program_);
  }

  // Collects output until read_line() gives nothing, at end of output or at its time limit. A
  // restart by exec keeps the same standard output, so lines from the old and the new program land
  // in one list.
  std::vector<std::string> run_program() {
    testing::ChildProcess program(
        {program_.string(), config().manifest_url, ca_.ca_certificate().string(), keys_.public_key_base64()});
    std::vector<std::string> lines;
    while (auto line = program.read_line()) lines.push_back(*line);
    return lines;
  }

  std::filesystem::path program_ = dir_.path() / "installed" / "tavrin";
  std::string original_;
};

TEST_F(InstalledProgramTest, AGoodArtefactReplacesTheProgramAndRestartsIt) {
  // The new program is a shell script that reports its own path and argument count, which proves
  // that it was started in the old one's place with the three arguments passed on.
  const std::string artefact = "#!/bin/sh\necho \"restarted as $0 with $# arguments\"\n";
  publish("1.0.3", artefact);
  auto lines = run_program();
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], R"({"event":"started","total":)" + std::to_string(artefact.size()) + "}");
  // The artefact is tiny, so a single progress message already carries the full size.
  EXPECT_EQ(lines[1], R"({"event":"progress","downloaded":)" + std::to_string(artefact.size()) + "}");
  EXPECT_EQ(lines[2], R"({"event":"installing"})");
  EXPECT_EQ(lines[3], "restarted as " + program_.string() + " with 3 arguments");
  EXPECT_EQ(testing::read_file(program_), artefact);
  // Counts the folder's entries: just one means that no temporary or backup file was left beside
  // the program.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program_.parent_path()), {}), 1);
}

TEST_F(InstalledProgramTest, ATamperedArtefactIsRejectedAndTheProgramStaysAsItWas) {
  // "good" and "evil" are equally long, so the size gives nothing away and only the signature can
  // expose the swap.
  publish("1.0.3", "#!/bin/sh\necho good\n", "#!/bin/sh\necho evil\n");
  auto lines = run_program();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].find(R"({"event":"started")"), 0u);
  EXPECT_EQ(lines[1].find(R"({"event":"progress")"), 0u);
  EXPECT_EQ(lines[2], R"({"event":"installing"})");
  // The rejection is printed by the probe itself and is the last line, so no restart took place.
  EXPECT_NE(lines[3].find("(E_UPDATE_SIGNATURE)"), std::string::npos) << lines[3];
  EXPECT_EQ(testing::read_file(program_), original_);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program_.parent_path()), {}), 1);
}

TEST_F(InstalledProgramTest, TheSameVersionInstallsNothingAndSendsNoMessage) {
  publish("1.0.2", "#!/bin/sh\necho same\n");
  // A single line of output also shows that no started, progress or installing message was sent.
  EXPECT_EQ(run_program(), std::vector<std::string>{"nothing offered"});
  EXPECT_EQ(testing::read_file(program_), original_);
}

}  // namespace
}  // namespace tavrin::platform::curl
