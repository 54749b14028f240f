/*
 * Looks for a newer release and installs it over the program on disk. check_update and
 * install_update share find_offered_update, so both apply the same rule. An install settles the
 * key and the release's signature, stages a file beside the program, lets the fetcher push blocks
 * into it through StagingSink, verifies the file by reading it back, renames it into place and
 * restarts. When a step before the rename fails, the StagedFile's destructor deletes the temporary
 * file.
 */
#include "updates/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "diagnostics/log.h"
#include "updates/minisign.h"

namespace tavrin::updates {
namespace {

constexpr std::string_view log_target = "jix_lumiro_lib::updates";

std::string system_error_text() { return std::strerror(errno); }

// A new file beside the program, created exclusively; removed unless it was moved into
// place.
class StagedFile {
 public:
  static Result<StagedFile> create(const std::filesystem::path& program) {
    // The file sits in the program's own directory because rename cannot cross file systems. For
    // /opt/app/tool the pattern is /opt/app/.tool.update-XXXXXX, and mkostemp writes the name it
    // chose over the X's.
    std::string pattern = (program.parent_path() / ("." + program.filename().string() + ".update-XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
      return fail(AppError::runtime("could not create the update file beside the program: " + system_error_text()));
    return StagedFile(fd, pattern);
  }
  // The source is left with fd -1 and kept_ true, so its destructor neither closes the descriptor
  // nor deletes the file now owned by the new object.
  StagedFile(StagedFile&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), kept_(std::exchange(other.kept_, true)) {}
  StagedFile& operator=(StagedFile&&) = delete;
  ~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!kept_) ::unlink(path_.c_str());
  }

  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // write may take fewer bytes than asked, so the loop goes on with the rest: 4096 written out of
  // 16384 leaves 12288. A return of 0 counts as a failure, since retrying could loop forever.
  Result<void> append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
      ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return fail(AppError::runtime("could not write the update file: " + system_error_text()));
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
  }

  // Makes the file executable like the program, flushes it and moves it over the program.
  Result<void> replace(const std::filesystem::path& program) {
    struct stat current {};
    // The permission bits come from the installed program, or are 0755 when it cannot be examined;
    // owner read and execute are added below, so 0644 becomes 0744.
    mode_t mode = ::stat(program.c_str(), &current) == 0 ? (current.st_mode & 07777) : 0755;
    // The data is flushed before the rename, so that after a crash the program's name does not
    // refer to contents that never reached the disk.
    if (::fchmod(fd_, mode | S_IRUSR | S_IXUSR) != 0 || ::fsync(fd_) != 0) {
      return fail(AppError::runtime("could not prepare the update file: " + system_error_text()));
    }
    // A file still open for writing cannot be executed (ETXTBSY): close it first.
    int closing = std::exchange(fd_, -1);
    // fd_ is already -1 here, so the destructor does not close the descriptor again even when
    // close reports an error.
    if (::close(closing) != 0)
      return fail(AppError::runtime("could not finish the update file: " + system_error_text()));
    if (::rename(path_.c_str(), program.c_str()) != 0) {
      return fail(AppError::runtime("could not replace the program: " + system_error_text()));
    }
    // The temporary name no longer belongs to this object, so the destructor must not unlink it.
    kept_ = true;
    return {};
  }

 private:
  StagedFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_;
  std::filesystem::path path_;
  bool kept_ = false;
};

// Writes the received blocks to the staged file and reports progress.
class StagingSink final : public platform::DownloadSink {
 public:
  // Keeps references only: the file and the progress callback must outlive the sink.
  StagingSink(StagedFile& file, const ProgressSink& progress, std::uint64_t max_bytes)
      : file_(file), progress_(progress), max_bytes_(max_bytes) {}

  tl::expected<void, std::string> on_block(std::span<const std::uint8_t> block,
                                           std::optional<std::uint64_t> announced_total) override {
    if (!started_) {
      started_ = true;
      report(DownloadStarted{announced_total});
    }
    // Checked before writing, so the staged file stays within the limit whatever total was
    // announced. With a limit of 100 and 90 received, a block of 10 passes and one of 11 fails.
    if (downloaded_ + block.size() > max_bytes_) {
      return tl::unexpected("the update is larger than " + std::to_string(max_bytes_) + " bytes");
    }
    if (auto written = file_.append(block); !written) return tl::unexpected(written.error().payload());
    downloaded_ += block.size();
    report(DownloadProgress{downloaded_});
    return {};
  }

 private:
  void report(const UpdateProgress& message) {
    if (progress_) progress_(message);
  }

  StagedFile& file_;
  const ProgressSink& progress_;
  std::uint64_t max_bytes_;
  std::uint64_t downloaded_ = 0;
  bool started_ = false;
};

// The release's signature, refused before anything is downloaded when it cannot be read
// or was not made with our key.
Result<MinisignSignature> release_signature(const MinisignPublicKey& key, const std::string& signature_text) {
  auto signature = parse_minisign_signature(signature_text);
  if (!signature) return fail(AppError::update_rejected(signature.error()));
  if (auto same_key = check_key_id(key, *signature); !same_key)
    return fail(AppError::update_rejected(same_key.error()));
  return *signature;
}

// Checks the staged bytes as they are on disk, which are the bytes that get installed.
Result<void> verify_staged(const StagedFile& file, const MinisignPublicKey& key, const MinisignSignature& signature) {
  MinisignVerifier verifier(key, signature);
  std::array<std::uint8_t, 65536> buffer{};
  // pread takes its own offset, so reading starts at 0 although the appends left the file position
  // at the end. A file of 150000 bytes arrives as 65536, 65536 and 18928 bytes, then 0 ends the
  // loop.
  for (off_t offset = 0;;) {
    ssize_t got = ::pread(file.fd(), buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(AppError::runtime("could not read the update file: " + system_error_text()));
    if (got == 0) break;
    verifier.update({buffer.data(), static_cast<std::size_t>(got)});
    offset += got;
  }
  if (auto verdict = verifier.finish(); !verdict) return fail(AppError::update_rejected(verdict.error()));
  return {};
}

std::mutex install_lock;

}  // namespace

Result<std::optional<OfferedRelease>> find_offered_update(platform::HttpsFetcher& fetcher,
                                                          const UpdaterConfig& config) {
  auto running = parse_semantic_version(config.running_version);
  if (!running) return fail(AppError::runtime("the running version is invalid: " + running.error()));
  auto body = fetcher.get_text(config.manifest_url, config.max_manifest_bytes);
  if (!body) return fail(AppError::runtime("could not check for updates: " + body.error()));
  auto release = parse_update_manifest(*body, config.platform);
  if (!release) return fail(AppError::runtime(release.error()));
  if (!is_newer_release(*running, release->version)) return std::optional<OfferedRelease>{};
  return std::optional<OfferedRelease>(std::move(*release));
}

Result<std::optional<std::string>> check_update(platform::HttpsFetcher& fetcher, const UpdaterConfig& config) {
  auto offered = find_offered_update(fetcher, config);
  if (!offered) return fail(offered.error());
  if (!*offered) return std::optional<std::string>{};
  return std::optional<std::string>((*offered)->version_text);
}

Result<InstallOutcome> install_update(platform::HttpsFetcher& fetcher, platform::ProgramImage& image,
                                      const UpdaterConfig& config, const ProgressSink& progress) {
  // try_to_lock makes a second caller fail instead of waiting; the lock is held until the function
  // returns.
  std::unique_lock busy(install_lock, std::try_to_lock);
  if (!busy.owns_lock()) return fail(AppError::runtime("an update is already being installed"));

  auto key = parse_minisign_public_key(config.public_key);
  if (!key) return fail(AppError::runtime(key.error()));
  auto offered = find_offered_update(fetcher, config);
  if (!offered) return fail(offered.error());
  if (!*offered) return InstallOutcome::NothingOffered;
  // Refers into offered, which must stay alive and unmoved for the rest of the function.
  const OfferedRelease& release = **offered;
  diagnostics::info(log_target, "installing update", {diagnostics::display_field("version", release.version_text)});
  auto signature = release_signature(*key, release.signature);
  if (!signature) return fail(signature.error());

  auto program = image.executable();
  if (!program) return fail(program.error());
  auto staged = StagedFile::create(*program);
  if (!staged) return fail(staged.error());

  StagingSink sink(*staged, progress, config.max_download_bytes);
  if (auto downloaded = fetcher.download(release.url, config.max_download_bytes, sink); !downloaded) {
    return fail(AppError::runtime("could not download the update: " + downloaded.error()));
  }
  // Sent before verification, so a receiver can see installing and the update can still be
  // rejected.
  if (progress) progress(Installing{});

  if (auto verified = verify_staged(*staged, *key, *signature); !verified) return fail(verified.error());
  if (auto replaced = staged->replace(*program); !replaced) return fail(replaced.error());
  // From here the new program is already on disk, hence the separate message when the restart
  // fails.
  if (auto restarted = image.restart(*program); !restarted) {
    return fail(AppError::runtime("the update was installed but the program could not restart: " +
                                  restarted.error().payload()));
  }
  return InstallOutcome::Restarted;
}

}  // namespace tavrin::updates
