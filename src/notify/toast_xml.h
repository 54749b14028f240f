#pragma once
// The Windows toast form of a notification: its XML, tag, group and sender id. Linux
// sends the same texts over D-Bus; the toast form is kept as the reference format.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "notify/notification_text.h"

namespace tavrin::notify {

inline constexpr std::string_view toast_group = "jix";
// Windows PowerShell's sender id, used by development builds that have no registered one.
inline constexpr std::string_view powershell_app_id =
    "{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe";

// & < > " ' as entities, the ampersand first.
std::string xml_escape(std::string_view text);
// One line, no declaration: <toast duration="short"><visual><binding template="ToastGeneric">...
std::string toast_xml(const NotificationTexts& texts);
// "n0", "n1", ...: a process-wide counter, advanced atomically once per toast.
std::string next_toast_tag();
// The application identifier, or PowerShell's id for a program inside target/debug or
// target/release or whose path is unknown.
std::string toast_app_id(const std::optional<std::filesystem::path>& executable);

}  // namespace tavrin::notify
