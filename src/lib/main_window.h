#pragma once
// The main window "main": what a close request does, how it is brought to the front,
// and what a second launch of the program does in the running one.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "lib/app.h"
#include "platform/window.h"

namespace tavrin {

// A close request exits with code 0 when closeToTray is off. When it is on, it hides the
// window while a tray host shows the tray icon; without one a hidden window could not
// be reached again, so the window is minimised where the window manager can, and the
// program exits with code 0 where it cannot. Every other event is ignored. Window
// failures are dropped.
void on_main_window_event(App& app, platform::WindowEvent event, const std::function<bool()>& tray_icon_shown);

// Hands each jix: link among the arguments to the pages, in order, then brings the
// main window to the front. The working folder is not used.
void on_second_instance(App& app, const std::vector<std::string>& args, const std::filesystem::path& working_folder);

}  // namespace tavrin
