/*
 * Cleans the texts of a notification, joins body and source into one text and hands the result to
 * the desktop, with a callback that logs a failure.
 */
#include "notify/notify_command.h"

#include "diagnostics/log.h"

namespace tavrin::notify {

platform::DesktopNotification desktop_notification(const NotificationTexts& texts) {
  platform::DesktopNotification shown{.summary = texts.title, .body = texts.body.value_or("")};
  if (texts.source) {
    // The line feed only separates: a source "Ann" without a body gives "From Ann" and no blank
    // first line.
    if (!shown.body.empty()) shown.body += "\n";
    shown.body += "From " + *texts.source;
  }
  return shown;
}

void notify(platform::DesktopNotifier& notifier, std::string_view title, std::optional<std::string_view> body,
            std::optional<std::string_view> source) {
  auto texts = clean_notification(title, body, source);
  if (!texts) return;
  notifier.show(desktop_notification(*texts), [](std::string error) {
    diagnostics::warn("jix_lumiro_lib::notify", "desktop notification failed: " + error);
  });
}

}  // namespace tavrin::notify
