/*
 * Carries one capture from opening the overlay to publishing its outcome. capture_job opens the
 * overlay through open_overlay, which passes the whole show sequence to the window thread as one
 * piece of work, then announces the stages and calls the recogniser. The shared ticket is compared
 * with the request's own before an outcome is published, so a job overtaken by a newer press ends
 * silently. A job that is still current ends in publish_result, publish_error or
 * refuse_own_window, and each of these emits its final overlay state before it arms the hide
 * timer.
 */
#include "pipeline/capture_job.h"

#include <algorithm>

#include "diagnostics/log.h"
#include "ocr/username.h"
#include "pipeline/log_targets.h"
#include "pipeline/overlay_placement.h"
#include "text/ascii_case.h"

namespace tavrin::pipeline {
namespace {

using namespace std::chrono_literals;
namespace geometry = overlay_geometry;

// Caps the time an error stays up: a dismiss setting of 10000 ms gives 4000 ms, while 2500 ms
// stays 2500 ms.
constexpr std::chrono::milliseconds longest_error_display = 4000ms;

// A dismiss setting of 0 arms no timer at all, so zero must be tested before the minimum is taken.
void arm_error_auto_hide(CaptureContext& context) {
  const std::uint64_t dismiss_ms = context.state.settings().behaviour.dismiss_after_ms;
  if (dismiss_ms != 0) {
    context.desktop.overlay.arm_auto_hide(std::min(std::chrono::milliseconds(dismiss_ms), longest_error_display));
  }
}

OverlayPosition overlay_position(const CaptureContext& context) {
  return context.state.settings().behaviour.overlay_position;
}

void publish_result(CaptureContext& context, const CaptureRequest& request, CaptureResult result) {
  // The level is tested first so that the fields are not built when info logging is off.
  if (diagnostics::enabled(diagnostics::Level::Info)) {
    diagnostics::info(pipeline_log_target, "username capture read a name",
                      {diagnostics::number_field("ticket", request.ticket),
                       diagnostics::display_field("username", result.candidate.username),
                       diagnostics::number_field("alternates", result.alternates.size()),
                       diagnostics::number_field("elapsed_ms", result.elapsed_ms)});
  }
  // The state receives the name and the list before the overlay is told the capture is done.
  context.state.set_chosen_candidate(result.candidate);
  context.state.set_candidates(published_candidates(result));

  // One local copy of the settings, so the copy, history and dismiss choices below agree even if
  // the settings change meanwhile.
  const Settings settings = context.state.settings();
  // A clipboard failure is dropped on purpose: the name still reaches the history and the overlay.
  if (settings.behaviour.copy_on_detect) (void)context.desktop.clipboard.write_clipboard(result.candidate.username);
  if (settings.behaviour.keep_history) context.history.record(result.candidate, result.user);
  // The result is moved away here, so every step that reads it has to stay above this line.
  context.desktop.overlay.emit_overlay_state(OverlayDone{std::move(result)});
  // A result stays for the full configured time; the cap on errors does not apply to it.
  if (settings.behaviour.dismiss_after_ms != 0) {
    context.desktop.overlay.arm_auto_hide(std::chrono::milliseconds(settings.behaviour.dismiss_after_ms));
  }
}

void publish_error(CaptureContext& context, const CaptureRequest& request, const AppError& error) {
  diagnostics::warn(pipeline_log_target, "username capture failed: " + error.log_text(),
                    {diagnostics::number_field("ticket", request.ticket)});
  diagnostics::warn(notice_log_target, "Couldn't read a username: " + std::string(error.user_message()));
  // Done only after a failed reading; the refusal over an own window skips it, because no reading
  // was tried there.
  context.desktop.probes.discard_screen_access();
  context.desktop.overlay.emit_overlay_state(OverlayError{std::string(error.user_message())});
  arm_error_auto_hide(context);
}

// The program's own windows (the dashboard's tabs, the overlay's card) are full of words
// that look like names: nothing is read there, and nothing is stored.
void refuse_own_window(CaptureContext& context, const CaptureRequest& request) {
  diagnostics::warn(pipeline_log_target, "username capture skipped: the cursor is over a Tavrin window",
                    {diagnostics::number_field("ticket", request.ticket)});
  diagnostics::warn(notice_log_target, "Couldn't read a username: " + std::string(own_window_message));
  context.desktop.overlay.emit_overlay_state(OverlayError{std::string(own_window_message)});
  arm_error_auto_hide(context);
}

// Sizes, places and shows the overlay on `display`, then gives it the focus.
Result<void> show_overlay_on(CaptureContext& context, const platform::DisplayRect& display) {
  const double s = display.scale;
  auto window = context.desktop.overlay.overlay_window();
  if (!window) return fail(window.error());
  OverlayWindow& overlay = **window;

  auto visible = overlay.is_visible();
  if (!visible) return fail(visible.error());
  // Only a hidden window is reset to the bare card and given a first place from its nominal size.
  // A visible one keeps its size and its open panels and is just moved below.
  if (!*visible) {
    context.desktop.overlay.clear_left_panel();
    if (auto sized = overlay.set_size(geometry::width, geometry::height); !sized) return sized;
    const OverlayPoint first =
        place_overlay(overlay_position(context), display, geometry::width * s, geometry::height * s);
    if (auto moved = set_physical_position(overlay, first); !moved) return moved;
  }

  auto outer = overlay.outer_size();
  if (!outer) return fail(outer.error());
  // Uses the measured height but the card's own width, since open side panels widen the window and
  // would push the card off its place.
  OverlayPoint point = place_overlay(overlay_position(context), display, geometry::width * s, outer->height);
  // Moves the window left by the panel so that the card stays put. On a 1920-wide display at x 0
  // with scale 1.5, a centred card of 624 pixels belongs at 648; the window goes to 648 - 555 = 93
  // and the card still starts at 648.
  if (context.desktop.overlay.left_panel_open()) point.x -= geometry::side_panel_width * s;
  if (auto moved = set_physical_position(overlay, point); !moved) return moved;

  // A failed show ends the sequence with its error, whereas failures of the focus and the entrance
  // below are ignored.
  if (auto shown = overlay.show(); !shown) return shown;
  (void)overlay.set_focus();
  // Every capture rebuilds the card, shown or not: each one enters anew.
  (void)overlay.play_entrance();
  return {};
}

}  // namespace

// Each alternate is compared with the chosen name only: for "Alex" with alternates "alex" and
// "Bob", the list is "Alex", "Bob". The list is never empty.
std::vector<Candidate> published_candidates(const CaptureResult& result) {
  std::vector<Candidate> list{result.candidate};
  for (const Candidate& alternate : result.alternates) {
    if (!text::equal_ignoring_ascii_case(alternate.username, result.candidate.username)) list.push_back(alternate);
  }
  return list;
}

Result<void> open_overlay(CaptureContext& context, const CaptureRequest& request) {
  auto monitor = context.desktop.displays.monitor_from_point(request.x, request.y);
  if (!monitor) return fail(monitor.error());
  // The query can succeed without finding a display; that becomes an error of its own before the
  // value is dereferenced.
  if (!*monitor) return fail(AppError::no_display());
  const platform::DisplayRect display = **monitor;
  // Every operation waits for the window thread; under load each wait is a turn of its
  // loop, so they all go in one.
  return context.desktop.overlay.on_window_thread([&] { return show_overlay_on(context, display); });
}

void capture_job(CaptureContext& context, const CaptureRequest& request) {
  context.desktop.overlay.advance_overlay_generation();
  // Asked before the overlay shows, which may come up under the cursor.
  const bool over_own_window = context.desktop.cursor.over_own_window(request.x, request.y);
  // Without an overlay there is nowhere to show a state, so the failure is only logged and no
  // reading starts.
  if (auto opened = open_overlay(context, request); !opened) {
    diagnostics::error(pipeline_log_target, "capture overlay could not open: " + opened.error().log_text());
    return;
  }
  // Both stages go out before the reading, because recognize_at is a single blocking call that
  // reports no progress.
  context.desktop.overlay.emit_overlay_state(OverlayCapturing{});
  context.desktop.overlay.emit_overlay_state(OverlayAnalyzing{});
  if (over_own_window) {
    if (context.flags.ticket.load() == request.ticket) refuse_own_window(context, request);
    return;
  }

  Result<CaptureResult> outcome = context.recognition.recognize_at(request.x, request.y);
  // Drops successes and errors alike: if this job holds ticket 5 and a later press has raised the
  // counter to 6, nothing of job 5 is published.
  if (context.flags.ticket.load() != request.ticket) return;
  if (outcome) {
    publish_result(context, request, std::move(*outcome));
  } else {
    publish_error(context, request, outcome.error());
  }
}

}  // namespace tavrin::pipeline
