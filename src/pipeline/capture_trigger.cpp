/*
 * Turns a press into a capture job. Refused presses return before any flag changes; an accepted
 * one fills a request, updates the shared flags and passes the work to the pool.
 */
#include "pipeline/capture_trigger.h"

#include "diagnostics/log.h"
#include "pipeline/capture_job.h"
#include "pipeline/log_targets.h"
#include "pipeline/pixel_rounding.h"

namespace tavrin::pipeline {

void request_capture(const std::shared_ptr<CaptureContext>& context) {
  // Tested ahead of the guard, so presses made while capture is off do not count towards its
  // limit.
  if (!context->state.settings().behaviour.capture_enabled) return;
  if (!context->guard.try_accept()) {
    diagnostics::debug(pipeline_log_target, "capture ignored: pressed too often");
    return;
  }

  CaptureRequest request;
  if (auto cursor = context->desktop.cursor.cursor_position()) {
    request.x = round_to_pixel(cursor->x);
    request.y = round_to_pixel(cursor->y);
  }
  context->flags.over_game.exchange(context->desktop.probes.foreground_probe() == platform::ForegroundClass::Game);
  context->desktop.overlay.reset_conceal_state();
  // The increment is atomic and yields the new value; from here on, jobs with earlier tickets are
  // stale.
  request.ticket = ++context->flags.ticket;

  diagnostics::info(pipeline_log_target, "username capture started",
                    {diagnostics::number_field("ticket", request.ticket), diagnostics::number_field("x", request.x),
                     diagnostics::number_field("y", request.y)});

  // The shared pointer is copied into the task, which keeps the context alive until the job ends.
  auto started = context->pool.spawn([context, request] { capture_job(*context, request); });
  if (!started) {
    diagnostics::error(pipeline_log_target, "capture could not start: " + started.error().log_text());
  }
}

}  // namespace tavrin::pipeline
