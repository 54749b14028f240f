/*
 * Plays an entrance by taking over the window's draw signal while a frame-clock tick keeps asking
 * for new frames. A nonzero start time is the switch shared by both callbacks: play sets it,
 * on_draw then paints a frame computed from the elapsed time, and the last tick or stop clears it,
 * which returns drawing to GTK.
 */
#include "platform/linux/gtk_window_entrance.h"

namespace tavrin::platform::linux_desktop {

GtkWindowEntrance::GtkWindowEntrance(GtkWindow* window, GtkWidget* page) : window_(window), page_(page) {
  g_signal_connect(window_, "draw", G_CALLBACK(on_draw), this);
}

void GtkWindowEntrance::play(const WindowEntrance& entrance) {
  gboolean animations = TRUE;
  // g_object_get writes a whole gboolean through the pointer, so a C++ bool would be too small
  // here.
  g_object_get(gtk_widget_get_settings(GTK_WIDGET(window_)), "gtk-enable-animations", &animations, nullptr);
  entrance_ = entrance;
  moving_ = animations != FALSE;
  started_us_ = g_get_monotonic_time();
  // A replay restarts the clock but keeps the running tick, so two callbacks never run at once.
  if (tick_ == 0) tick_ = gtk_widget_add_tick_callback(GTK_WIDGET(window_), on_tick, this, nullptr);
  gtk_widget_queue_draw(GTK_WIDGET(window_));
}

void GtkWindowEntrance::stop() {
  if (tick_ != 0) gtk_widget_remove_tick_callback(GTK_WIDGET(window_), tick_);
  tick_ = 0;
  started_us_ = 0;
}

double GtkWindowEntrance::elapsed_ms() const {
  return static_cast<double>(g_get_monotonic_time() - started_us_) / 1000.0;
}

gboolean GtkWindowEntrance::on_tick(GtkWidget* window, GdkFrameClock*, gpointer data) {
  auto* self = static_cast<GtkWindowEntrance*>(data);
  gtk_widget_queue_draw(window);
  if (self->elapsed_ms() < self->entrance_.duration_ms) return G_SOURCE_CONTINUE;
  // The draw just queued is the page at rest, drawn the ordinary way.
  self->tick_ = 0;
  self->started_us_ = 0;
  return G_SOURCE_REMOVE;
}

gboolean GtkWindowEntrance::on_draw(GtkWidget*, cairo_t* cr, gpointer data) {
  auto* self = static_cast<GtkWindowEntrance*>(data);
  if (self->started_us_ == 0) return FALSE;
  self->draw(cr, entrance_frame_at(self->entrance_, self->elapsed_ms(), self->moving_));
  // TRUE ends the signal here; otherwise GTK would draw the page again over the frame.
  return TRUE;
}

void GtkWindowEntrance::draw(cairo_t* cr, const EntranceFrame& frame) {
  const double width = gtk_widget_get_allocated_width(GTK_WIDGET(window_));
  const double height = gtk_widget_get_allocated_height(GTK_WIDGET(window_));
  cairo_save(cr);
  // SOURCE replaces pixels, where the default operator would blend transparent black and change
  // nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);

  cairo_save(cr);
  // Scaling happens about the centre: at 400x300, scale 0.9 and no offset, the corner (0,0) lands
  // on (20,15).
  cairo_translate(cr, width / 2, height / 2 + frame.offset_y);
  cairo_scale(cr, frame.scale, frame.scale);
  cairo_translate(cr, -width / 2, -height / 2);
  cairo_push_group(cr);
  gtk_container_propagate_draw(GTK_CONTAINER(window_), page_, cr);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, frame.opacity);
  cairo_restore(cr);
}

}  // namespace tavrin::platform::linux_desktop
