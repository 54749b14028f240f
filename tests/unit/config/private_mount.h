#pragma once
// Runs a piece of a test in a child process with its own mount namespace, on a fresh
// tmpfs, so that a read-only or full file system can be staged without touching the
// machine and without relying on file modes (tests run as root).

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tavrin::testing {

// Mounts a tmpfs with `options` ("size=64k") on `mount_point` inside the child and runs
// `body` there; returns what `body` returned, or none when this system does not allow
// private mounts (the caller then skips).
std::optional<std::string> run_on_private_tmpfs(const std::filesystem::path& mount_point, const std::string& options,
                                                const std::function<std::string()>& body);

// Inside `body`: makes the tmpfs read-only, or writable again. False when the remount failed.
bool remount_read_only(const std::filesystem::path& mount_point);
bool remount_writable(const std::filesystem::path& mount_point);

}  // namespace tavrin::testing
