/*
 * Runs checking and installing of updates against a fake host and a recording program image, with
 * real signatures. Set-up leaves an old program on disk and a validly signed 1.0.3 on the host,
 * and each test then changes what is published or how the host behaves. Results are judged by the
 * returned outcome or error, the bytes of the program file, the files beside it, the recorded
 * restarts and the progress messages.
 */
#include "updates/updater.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "minisign_keys.h"
#include "platform/fake/fake_update_host.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

namespace tavrin::updates {
namespace {

using testing::MinisignKeys;

using FakeUpdateHost = platform::fake::FakeUpdateHost;
using RecordingImage = platform::fake::RecordingProgramImage;

constexpr std::string_view manifest_url = "https://updates.test/latest.json";
constexpr std::string_view artefact_url = "https://updates.test/tavrin-1.0.3";

class UpdaterTest : public ::testing::Test {
 protected:
  // The program gets a directory of its own, while the artefact to be signed lies one level up.
  // That keeps files_beside_program from counting anything but the program and what an install
  // leaves there.
  void SetUp() override {
    std::filesystem::create_directories(program_.parent_path());
    std::ofstream(program_, std::ios::binary) << old_program_;
    std::filesystem::permissions(program_, std::filesystem::perms(0755));
    std::ofstream(dir_.path() / "artefact", std::ios::binary) << artefact_;
    publish("1.0.3", keys_.sign(dir_.path() / "artefact"));
  }

  // Rewrites both the manifest and the artefact on the host, so calling it again also undoes an
  // earlier removal or change of the artefact.
  void publish(const std::string& version, const std::string& signature_file) {
    host_.files[std::string(manifest_url)] =
        nlohmann::json{
            {"version", version},
            {"notes", "Fixes"},
            {"pub_date", "2026-12-01T00:00:00Z"},
            {"platforms", {{"linux-x86_64", {{"url", artefact_url}, {"signature", testing::base64(signature_file)}}}}}}
            .dump();
    host_.files[std::string(artefact_url)] = artefact_;
  }

  UpdaterConfig config() const {
    return {.manifest_url = std::string(manifest_url), .public_key = keys_.public_key_base64()};
  }

  // Messages add up over calls in the same test, so an empty list means that none of the installs
  // reported progress.
  Result<InstallOutcome> install() {
    return install_update(host_, image_, config(),
                          [&](const UpdateProgress& message) { messages_.push_back(message); });
  }

  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& message : messages_) out.push_back(to_json_text(message));
    return out;
  }

  // The empty braces become the end iterator. A result of 1 means that the program is alone and no
  // temporary file was left.
  std::size_t files_beside_program() const {
    return std::distance(std::filesystem::directory_iterator(program_.parent_path()), {});
  }

  MinisignKeys keys_;
  testing::TempDir dir_;
  // The order of these members matters: this path needs dir_, and image_ below needs this path.
  std::filesystem::path program_ = dir_.path() / "app" / "tavrin";
  std::string old_program_ = "#!/bin/sh\necho 1.0.2\n";
  // The script takes 21 bytes and the padding 10000, which gives the 10021 expected in the
  // progress messages.
  std::string artefact_ = "#!/bin/sh\necho 1.0.3\n" + std::string(10000, '#');
  FakeUpdateHost host_;
  RecordingImage image_{program_};
  std::vector<UpdateProgress> messages_;
};

TEST_F(UpdaterTest, TheRunningVersionPublishedOffersNothing) {
  publish("1.0.2", keys_.sign(dir_.path() / "artefact"));
  EXPECT_EQ(*check_update(host_, config()), std::nullopt);
  EXPECT_EQ(*install(), InstallOutcome::NothingOffered);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(image_.restarted.empty());
}

TEST_F(UpdaterTest, OnlyANewerVersionIsOffered) {
  // The running version is 1.0.2. A pre-release of it ranks lower, and build metadata does not
  // count, so neither is newer.
  for (std::string version : {"1.0.1", "1.0.2-beta.1", "1.0.2+build.5"}) {
    // The text is no signature at all, yet the check succeeds: check_update does not judge
    // signatures, only installing does.
    publish(version, "irrelevant");
    EXPECT_EQ(*check_update(host_, config()), std::nullopt) << version;
  }
  for (std::string version : {"1.0.3-rc.1", "1.0.3", "2.0.0"}) {
    publish(version, "irrelevant");
    EXPECT_EQ(*check_update(host_, config()), version);
  }
}

TEST_F(UpdaterTest, AValidlySignedOlderReleaseIsNotInstalled) {
  // The signature is good, so the version comparison alone has to stop this downgrade.
  publish("1.0.1", keys_.sign(dir_.path() / "artefact"));
  EXPECT_EQ(*install(), InstallOutcome::NothingOffered);
  EXPECT_EQ(testing::read_file(program_), old_program_);
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(image_.restarted.empty());
}

TEST_F(UpdaterTest, AGoodArtefactReplacesTheProgramAndRestartsIt) {
  testing::LogCapture log;
  ASSERT_EQ(*install(), InstallOutcome::Restarted);
  EXPECT_EQ(testing::read_file(program_), artefact_);
  // The new file must be executable as well as have the right content, or the restart could not
  // run it.
  EXPECT_TRUE((std::filesystem::status(program_).permissions() & std::filesystem::perms::owner_exec) !=
              std::filesystem::perms::none);
  EXPECT_EQ(image_.restarted, std::vector<std::filesystem::path>{program_});
  EXPECT_EQ(files_beside_program(), 1u);
  auto sent = events();
  // One started message, progress at 4000, 8000 and 10021, and one installing message.
  ASSERT_EQ(sent.size(), 1 + 3 + 1u);  // 10,021 bytes in blocks of 4,000
  EXPECT_EQ(sent[0], R"({"event":"started","total":10021})");
  EXPECT_EQ(sent[1], R"({"event":"progress","downloaded":4000})");
  EXPECT_EQ(sent[3], R"({"event":"progress","downloaded":10021})");
  EXPECT_EQ(sent[4], R"({"event":"installing"})");
  EXPECT_TRUE(log.contains("installing update version=1.0.3"));
}

TEST_F(UpdaterTest, LegacySignaturesAreAcceptedToo) {
  publish("1.0.3", keys_.sign(dir_.path() / "artefact", MinisignKeys::Format::Legacy));
  ASSERT_EQ(*install(), InstallOutcome::Restarted);
  EXPECT_EQ(testing::read_file(program_), artefact_);
}

TEST_F(UpdaterTest, ADownloadWithoutALengthStartsWithANullTotal) {
  host_.announce_length = false;
  ASSERT_TRUE(install());
  auto sent = events();
  EXPECT_EQ(sent.front(), R"({"event":"started","total":null})");
  // The installing message comes last, so the one before it is the final progress message and
  // holds the full size.
  EXPECT_EQ(sent[sent.size() - 2], R"({"event":"progress","downloaded":10021})");
}

TEST_F(UpdaterTest, ATamperedArtefactIsRejectedAfterTheDownloadAndNothingIsTouched) {
  // Byte 30 lies in the padding, so the length is unchanged and the download itself completes.
  host_.files[std::string(artefact_url)][30] ^= 1;
  auto result = install();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError::update_rejected("The signature verification failed"));
  EXPECT_EQ(testing::read_file(program_), old_program_);
  EXPECT_EQ(files_beside_program(), 1u);
  EXPECT_TRUE(image_.restarted.empty());
  auto sent = events();
  EXPECT_EQ(sent.front().find(R"({"event":"started")"), 0u);
  // The installing message goes out before the signature verdict, so a listener must not take it
  // as a sign of success.
  EXPECT_EQ(sent.back(), R"({"event":"installing"})");
  EXPECT_NE(std::move(result.error()).to_page_error().find("E_UPDATE_SIGNATURE"), std::string::npos);
}

TEST_F(UpdaterTest, ASignatureFromAnotherKeyOrAnUnreadableOneIsRejectedBeforeTheDownload) {
  bool downloaded = false;
  // The flag stays false only if no install in this test gets as far as the download.
  host_.before_download = [&] { downloaded = true; };
  MinisignKeys other;
  for (auto format : {MinisignKeys::Format::Prehashed, MinisignKeys::Format::Legacy}) {
    publish("1.0.3", other.sign(dir_.path() / "artefact", format));
    auto result = install();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind(), ErrorKind::UpdateRejected);
    EXPECT_EQ(result.error().payload().find("the update was signed with another key ("), 0u);
  }
  // publish still wraps this in base64, so the wrapping decodes and the content is what gets
  // refused.
  publish("1.0.3", "garbage");
  EXPECT_EQ(install().error().kind(), ErrorKind::UpdateRejected);
  EXPECT_FALSE(downloaded);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(testing::read_file(program_), old_program_);
  EXPECT_EQ(files_beside_program(), 1u);
}

TEST_F(UpdaterTest, TransportFailuresAreRuntimeAndLeaveNothingBehind) {
  // The manifest stays in place, so the update is still offered and the failure comes from the
  // download.
  host_.files.erase(std::string(artefact_url));
  auto missing = install();
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), AppError::runtime("could not download the update: the server answered 404"));

  publish("1.0.3", keys_.sign(dir_.path() / "artefact"));
  auto capped = config();
  // The cap is below the 10021 bytes of the artefact, which publish has just put back.
  capped.max_download_bytes = 5000;
  auto too_big = install_update(host_, image_, capped, nullptr);
  ASSERT_FALSE(too_big);
  EXPECT_EQ(too_big.error(), AppError::runtime("could not download the update: the update is larger than 5000 bytes"));

  // Now the manifest is gone too, so checking fails as well as installing.
  host_.files.clear();
  EXPECT_EQ(check_update(host_, config()).error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(install().error().kind(), ErrorKind::Runtime);
  EXPECT_EQ(testing::read_file(program_), old_program_);
  EXPECT_EQ(files_beside_program(), 1u);
}

TEST_F(UpdaterTest, ABrokenManifestIsRuntime) {
  host_.files[std::string(manifest_url)] = "<html>";
  auto result = check_update(host_, config());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), AppError::runtime("the update manifest is not a JSON object"));
}

TEST_F(UpdaterTest, ASecondInstallWhileOneRunsFailsAtOnce) {
  // The first install signals entered from inside the download and then waits for release, so the
  // second call is certain to overlap it. The hook may run only once, because setting the entered
  // promise again would throw; the second install therefore has to fail before its download.
  std::promise<void> entered, release;
  auto released = release.get_future().share();
  host_.before_download = [&, released] {
    entered.set_value();
    released.wait();
  };
  auto first = std::async(std::launch::async, [&] { return install_update(host_, image_, config(), nullptr); });
  entered.get_future().wait();
  auto second = install_update(host_, image_, config(), nullptr);
  // Released before the assertions: a failing ASSERT returns at once, and the destructor of the
  // async future would then wait forever for the blocked first install.
  release.set_value();
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error(), AppError::runtime("an update is already being installed"));
  EXPECT_EQ(*first.get(), InstallOutcome::Restarted);
}

}  // namespace
}  // namespace tavrin::updates
