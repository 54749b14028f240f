/*
 * Holds the shared values behind one mutex each, with every getter and setter going through the
 * two helpers below. Readers of one value can run side by side, while a writer waits for them and
 * shuts them out for the length of a swap. Two getters called in turn may return values from
 * different moments, since no lock spans both.
 */
#include "state/app_state.h"

#include <mutex>
#include <utility>

namespace tavrin {
namespace {

template <class T>
T copy_under(std::shared_mutex& mutex, const T& value) {
  // The copy for the return value is made before the lock is released, so no caller keeps a
  // reference into guarded data.
  std::shared_lock lock(mutex);
  return value;
}

// The old value is destroyed after the lock is released.
template <class T>
void replace_under(std::shared_mutex& mutex, T& slot, T value) {
  {
    std::unique_lock lock(mutex);
    std::swap(slot, value);
  }
}

}  // namespace

AppState::AppState(Settings settings, Keybinds keybinds)
    : settings_(std::move(settings)), keybinds_(std::move(keybinds)) {}

std::vector<Candidate> AppState::candidates() const { return copy_under(candidates_mutex_, candidates_); }
void AppState::set_candidates(std::vector<Candidate> candidates) {
  replace_under(candidates_mutex_, candidates_, std::move(candidates));
}

std::vector<std::string> AppState::roster() const { return copy_under(roster_mutex_, roster_); }
void AppState::set_roster(std::vector<std::string> roster) { replace_under(roster_mutex_, roster_, std::move(roster)); }

Settings AppState::settings() const { return copy_under(settings_mutex_, settings_); }
void AppState::set_settings(Settings settings) { replace_under(settings_mutex_, settings_, std::move(settings)); }

Keybinds AppState::keybinds() const { return copy_under(keybinds_mutex_, keybinds_); }
void AppState::set_keybinds(Keybinds keybinds) { replace_under(keybinds_mutex_, keybinds_, std::move(keybinds)); }

std::optional<Candidate> AppState::chosen_candidate() const { return copy_under(chosen_mutex_, chosen_); }
// Passing an empty optional clears the choice.
void AppState::set_chosen_candidate(std::optional<Candidate> candidate) {
  replace_under(chosen_mutex_, chosen_, std::move(candidate));
}

}  // namespace tavrin
