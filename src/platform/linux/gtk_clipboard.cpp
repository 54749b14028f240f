/*
 * Hands a copy of the text to the main loop, so the caller's view need not outlive the call.
 */
#include "platform/linux/gtk_clipboard.h"

#include <gtk/gtk.h>

#include <string>

namespace tavrin::platform::linux_desktop {

Result<void> GtkClipboard::write_text(std::string_view text) {
  host_.post_to_main([copy = std::string(text)] {
    ::GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_text(clipboard, copy.c_str(), static_cast<gint>(copy.size()));
    // Lets a clipboard manager keep the text after the program exits.
    gtk_clipboard_store(clipboard);
  });
  // Means handed over, not yet written.
  return {};
}

}  // namespace tavrin::platform::linux_desktop
