#pragma once
// The main shared state of the native side, built once by the set-up step. Every field
// has its own lock and no operation holds two of them: readers take copies, writers
// replace whole values.

#include <optional>
#include <shared_mutex>
#include <string>
#include <vector>

#include "config/keybinds.h"
#include "config/settings.h"
#include "ocr/candidate.h"
#include "state/lazy_cell.h"

namespace tavrin {

class OcrEngine;
class LookupClient;

class AppState {
 public:
  AppState(Settings settings, Keybinds keybinds);
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // The latest capture's candidates.
  std::vector<Candidate> candidates() const;
  void set_candidates(std::vector<Candidate> candidates);

  // The game's current player list as the main page last pushed it.
  std::vector<std::string> roster() const;
  void set_roster(std::vector<std::string> roster);

  // Always normalised.
  Settings settings() const;
  void set_settings(Settings settings);

  Keybinds keybinds() const;
  void set_keybinds(Keybinds keybinds);

  // The candidate the overlay shows and the copy shortcuts copy; none before the first capture.
  std::optional<Candidate> chosen_candidate() const;
  void set_chosen_candidate(std::optional<Candidate> candidate);

  // The OCR engine, empty until its first successful load.
  LazyCell<OcrEngine> ocr_engine;
  // The look-up client, empty until first use.
  LazyCell<LookupClient> lookup;

 private:
  mutable std::shared_mutex candidates_mutex_;
  std::vector<Candidate> candidates_;
  mutable std::shared_mutex roster_mutex_;
  std::vector<std::string> roster_;
  mutable std::shared_mutex settings_mutex_;
  Settings settings_;
  mutable std::shared_mutex keybinds_mutex_;
  Keybinds keybinds_;
  mutable std::shared_mutex chosen_mutex_;
  std::optional<Candidate> chosen_;
};

}  // namespace tavrin
