// What a settings or history save costs (the temporary file is flushed to disk before
// it replaces the target) and what reading and loading the files costs.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "config/settings_json.h"
#include "config/store.h"
#include "history/history.h"
#include "history/history_json.h"
#include "json/json_text.h"
#include "platform/fake/recording_event_emitter.h"

namespace {

using namespace tavrin;

// A private folder for the files written, removed when the program ends.
class BenchFolder {
 public:
  BenchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrin-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::filesystem::path bench_folder() {
  static const BenchFolder folder;
  return folder.path();
}

std::vector<HistoryEntry> full_history() {
  std::vector<HistoryEntry> entries;
  for (int i = 0; i < 100; ++i) {
    HistoryEntry e;
    e.id = "player_" + std::to_string(i);
    e.username = "Player_" + std::to_string(i);
    e.display_name = "Player " + std::to_string(i);
    e.user_id = 1000000 + i;
    e.avatar_url = "https://example.invalid/avatar/" + std::to_string(i) + ".png";
    e.created = "2020-01-02T03:04:05.678Z";
    e.verified = true;
    e.score = 0.82f;
    e.captures = 3;
    e.first_seen = 1700000000;
    e.last_seen = 1700000600;
    entries.push_back(e);
  }
  return entries;
}

void SaveSettings(benchmark::State& state) {
  platform::FixedFolders folders(bench_folder(), bench_folder() / "local");
  const auto value = settings_to_json(default_settings());
  for (auto _ : state) {
    if (!config::write_json_file(folders, config::settings_file_name, value)) state.SkipWithError("save failed");
  }
}
BENCHMARK(SaveSettings)->Unit(benchmark::kMicrosecond);

void ReadSettings(benchmark::State& state) {
  const auto text = json::pretty_text(settings_to_json(default_settings())).value();
  for (auto _ : state) benchmark::DoNotOptimize(read_settings(text));
}
BENCHMARK(ReadSettings)->Unit(benchmark::kMicrosecond);

// The start-up load of settings.json as the program runs it: stale temporary files
// cleared, the file read and parsed.
void LoadSettingsAtStartUp(benchmark::State& state) {
  platform::FixedFolders folders(bench_folder(), bench_folder() / "local");
  if (!config::write_json_file(folders, config::settings_file_name, settings_to_json(default_settings()))) {
    state.SkipWithError("save failed");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        config::load_or_default(folders, config::settings_file_name, read_settings, default_settings()));
  }
}
BENCHMARK(LoadSettingsAtStartUp)->Unit(benchmark::kMicrosecond);

// The start-up load with a settings.json of the given size in MiB (sparse, so making it
// costs nothing): refused by its size and set aside, never read.
void LoadOversizedSettings(benchmark::State& state) {
  platform::FixedFolders folders(bench_folder() / "oversized", bench_folder() / "local");
  const auto folder = *config::config_dir(folders);
  const auto path = folder / config::settings_file_name;
  const auto size = static_cast<std::uintmax_t>(state.range(0)) << 20;
  for (auto _ : state) {
    state.PauseTiming();
    { std::ofstream create(path, std::ios::binary); }
    std::filesystem::resize_file(path, size);
    state.ResumeTiming();
    benchmark::DoNotOptimize(
        config::load_or_default(folders, config::settings_file_name, read_settings, default_settings()));
    state.PauseTiming();
    std::filesystem::remove(folder / config::corrupt_file_name(config::settings_file_name));
    state.ResumeTiming();
  }
}
BENCHMARK(LoadOversizedSettings)->Arg(300)->Unit(benchmark::kMicrosecond);

void RecordCaptureWithFullHistory(benchmark::State& state) {
  platform::FixedFolders folders(bench_folder(), bench_folder() / "local");
  platform::fake::RecordingEventEmitter events;
  History history(folders, events, full_history());
  Candidate chosen;
  chosen.username = "Player_50";
  chosen.score = 0.9f;
  for (auto _ : state) history.record(chosen, std::nullopt);
}
BENCHMARK(RecordCaptureWithFullHistory)->Unit(benchmark::kMicrosecond);

void ReadFullHistory(benchmark::State& state) {
  const auto text = json::pretty_text(history_archive_to_json(full_history())).value();
  for (auto _ : state) benchmark::DoNotOptimize(read_history_archive(text));
}
BENCHMARK(ReadFullHistory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
