#pragma once

#include "platform/clipboard.h"
#include "platform/window_host.h"

namespace tavrin::platform::linux_desktop {

// The X11 clipboard through GTK; writes from other threads are carried out on the main
// thread.
class GtkClipboard final : public Clipboard {
 public:
  explicit GtkClipboard(WindowHost& host) : host_(host) {}
  Result<void> write_text(std::string_view text) override;

 private:
  WindowHost& host_;
};

}  // namespace tavrin::platform::linux_desktop
