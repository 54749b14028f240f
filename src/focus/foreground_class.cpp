/*
 * Sorts the window in front into the game, this program's own, other or undetermined. The probe
 * asks the platform for the window and, only if needed, whether the main window has focus; the
 * classifier then decides from those values alone, testing ownership before any name.
 */
#include "focus/foreground_class.h"

#include <string>

#include "system/sober_client.h"
#include "text/ascii_case.h"

namespace tavrin::focus {

// Compares without regard to ASCII case: "RobloxPlayerBeta" matches, "RobloxStudioBeta" does not,
// and a name with "roblox" further in fails too.
bool names_game_client(std::string_view name) {
  std::string lower = text::ascii_lower(name);
  return lower.starts_with("roblox") && lower.find("studio") == std::string::npos;
}

// Accepts both kinds of slash on every platform, so "C:\Games\RobloxPlayerBeta.exe" gives
// "RobloxPlayerBeta". Only the last extension goes, and a name whose only dot comes first stays
// whole. The result is a view into the path and must not outlive it.
std::string_view file_stem(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return name;
  return name.substr(0, dot);
}

platform::ForegroundClass classify_foreground(const platform::ForegroundWindow& window, std::uint32_t own_process_id,
                                              bool main_window_focused) {
  // Tested first, so a window of this process can't be taken for the game, whatever its name. The
  // focused main window counts as Other; this program's remaining windows count as Own.
  if (window.process_id == own_process_id)
    return main_window_focused ? platform::ForegroundClass::Other : platform::ForegroundClass::Own;
  if (names_game_client(file_stem(window.executable_path))) return platform::ForegroundClass::Game;
  if (names_game_client(window.application_name)) return platform::ForegroundClass::Game;
  if (system::names_sober(file_stem(window.executable_path)) || system::names_sober(window.application_name)) {
    return platform::ForegroundClass::Game;
  }
  return platform::ForegroundClass::Other;
}

platform::ForegroundClass foreground_probe(platform::ForegroundWindowQuery& query, std::uint32_t own_process_id,
                                           const std::function<bool()>& main_window_focused) {
  auto window = query.foreground();
  if (!window) return platform::ForegroundClass::Undetermined;
  // Only one of this program's windows in front needs the answer; the question waits for
  // the main loop, which would otherwise wake on every tick and every capture press.
  bool focused = window->process_id == own_process_id && main_window_focused && main_window_focused();
  return classify_foreground(*window, own_process_id, focused);
}

}  // namespace tavrin::focus
