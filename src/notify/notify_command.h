#pragma once
// The notify command: one desktop notification per call, no queue, no limit.

#include <optional>
#include <string_view>

#include "notify/notification_text.h"
#include "platform/desktop_notifier.h"

namespace tavrin::notify {

// The body and the attribution line "From <source>", as the desktop shows them.
platform::DesktopNotification desktop_notification(const NotificationTexts& texts);

// Cleans the texts and hands the notification to the desktop; a title that cleans to
// nothing shows nothing. A failure is logged, never returned: the command replies null.
void notify(platform::DesktopNotifier& notifier, std::string_view title, std::optional<std::string_view> body,
            std::optional<std::string_view> source);

}  // namespace tavrin::notify
