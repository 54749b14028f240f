/*
 * Lets the overlay page read its last state, hide or resize its window and ask whether it is
 * concealed. Four of the commands need only the desktop controls, so overlay_command wraps their
 * short functions in the shared readiness check. resize_overlay is written out in full because it
 * also reads arguments and takes the overlay position from the settings.
 */
#include "commands/overlay_commands.h"

#include "commands/checks.h"
#include "commands/command_entry.h"
#include "overlay/overlay_resize.h"
#include "state/app_state.h"

namespace tavrin::commands {
namespace {

using Json = nlohmann::ordered_json;

// A command on the overlay alone, once the set-up step made the state the overlay
// works on.
template <class Act>
CommandEntry overlay_command(std::string name, const CommandServices& services, Act act) {
  // `act` is copied into the entry and again into the Body, since both are used after this
  // function returns; `services` is held by reference and must outlive them.
  return sync(std::move(name), [&services, act](const CommandContext& context) -> Arg<Body> {
    if (auto ready = context.state(services.states.app, "features"); !ready) return tl::unexpected(ready.error());
    return Body([&services, act]() -> Result<Json> { return act(services.desktop); });
  });
}

}  // namespace

void add_overlay_commands(std::vector<CommandEntry>& table, const CommandServices& services) {
  table.push_back(overlay_command("overlay_state", services, [](DesktopControls& desktop) -> Result<Json> {
    auto last = desktop.overlay_control().last_state_json();
    // The last state is kept as JSON text, so it is parsed to answer with a value and not a quoted
    // string. Text that is not valid JSON would make parse throw. Before there is a state the page
    // gets null.
    return last ? Json::parse(*last) : Json(nullptr);
  }));

  table.push_back(overlay_command("hold_overlay", services, [](DesktopControls& desktop) -> Result<Json> {
    desktop.overlay_control().advance_generation();
    return Json(nullptr);
  }));

  table.push_back(overlay_command("dismiss_overlay", services, [](DesktopControls& desktop) -> Result<Json> {
    desktop.hide_overlay();
    return Json(nullptr);
  }));

  table.push_back(overlay_command("concealed", services, [](DesktopControls& desktop) -> Result<Json> {
    return Json(desktop.overlay_control().concealed());
  }));

  table.push_back(sync("resize_overlay", [&services](const CommandContext& context) -> Arg<Body> {
    auto state_read = context.state(services.states.app, "features");
    if (!state_read) return rejection(state_read);
    auto state = std::move(*state_read);
    auto height_read = context.args().number("height");
    if (!height_read) return rejection(height_read);
    auto height = std::move(*height_read);
    auto left_read = context.args().boolean("left");
    if (!left_read) return rejection(left_read);
    auto left = std::move(*left_read);
    auto right_read = context.args().boolean("right");
    if (!right_read) return rejection(right_read);
    auto right = std::move(*right_read);
    return Body([&services, state, height, left, right]() -> Result<Json> {
      // The size is checked when the Body runs, before the window is looked up, so a bad height is
      // an error even with no overlay.
      if (auto size = check_size(height); !size) return fail(size.error());
      DesktopControls& desktop = services.desktop;
      auto* window = desktop.existing_overlay();
      // Without an overlay window there is nothing to resize, which counts as success.
      if (!window) return Json(nullptr);
      auto position = state->settings().behaviour.overlay_position;
      if (auto resized = overlay::resize_overlay(desktop.overlay_control(), *window, {height, left, right}, position);
          !resized) {
        return fail(resized.error());
      }
      return Json(nullptr);
    });
  }));
}

}  // namespace tavrin::commands
