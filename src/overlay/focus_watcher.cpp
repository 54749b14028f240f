/*
 * Turns the foreground class into a conceal state and applies it when it differs from the one
 * stored in OverlayControl, or on a resend tick.
 */
#include "overlay/focus_watcher.h"

namespace tavrin::overlay {

void FocusWatcher::tick() {
  ++ticks_;
  bool concealed = false;
  if (parts_.only_over_game()) {
    switch (parts_.probe()) {
      case platform::ForegroundClass::Game:
      case platform::ForegroundClass::Own:
        concealed = false;
        break;
      case platform::ForegroundClass::Other:
        concealed = parts_.capture_over_game->load();
        break;
      case platform::ForegroundClass::Undetermined:
        // Keeps the last decision, even on a resend tick.
        return;
    }
  }
  ConcealState wanted = concealed ? ConcealState::Concealed : ConcealState::NotConcealed;
  if (ticks_ % resend_every_ticks != 0 && parts_.control->conceal_state() == wanted) return;
  if (!parts_.overlay_exists()) {
    // Undetermined equals neither wanted state, so the next decided tick tries again instead of
    // stopping at the comparison above.
    parts_.control->exchange_conceal_state(ConcealState::Undetermined);
    return;
  }
  parts_.control->exchange_conceal_state(wanted);
  parts_.apply(concealed);
}

void FocusWatcher::run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    if (parts_.visibility->wait_period_shown(parts_.period, stop)) tick();
  }
}

}  // namespace tavrin::overlay
