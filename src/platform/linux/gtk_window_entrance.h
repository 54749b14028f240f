#pragma once
// Draws a WindowEntrance over a window's page: while it runs, each tick of the window's frame
// clock paints the page's last picture faded, moved and scaled about the window's centre in
// one cairo group, so the page paints once and the window does the rest. For transparent
// windows: the window is cleared around the page.

#include <gtk/gtk.h>

#include "platform/window_entrance.h"

namespace tavrin::platform::linux_desktop {

class GtkWindowEntrance {
 public:
  // `page` is the window's child; both outlive this.
  GtkWindowEntrance(GtkWindow* window, GtkWidget* page);
  GtkWindowEntrance(const GtkWindowEntrance&) = delete;
  GtkWindowEntrance& operator=(const GtkWindowEntrance&) = delete;

  // Starts `entrance` now (again if one runs). Follows the desktop's animation setting,
  // which is also what the pages' reduced-motion query reads: without animations it fades only.
  void play(const WindowEntrance& entrance);
  void stop();

 private:
  static gboolean on_draw(GtkWidget* window, cairo_t* cr, gpointer data);
  static gboolean on_tick(GtkWidget* window, GdkFrameClock* clock, gpointer data);
  double elapsed_ms() const;
  void draw(cairo_t* cr, const EntranceFrame& frame);

  GtkWindow* window_;
  GtkWidget* page_;
  WindowEntrance entrance_;
  bool moving_ = true;
  gint64 started_us_ = 0;  // 0 while none runs
  guint tick_ = 0;
};

}  // namespace tavrin::platform::linux_desktop
