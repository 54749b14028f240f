// Measures how well and how fast names are read from pictures of capture regions.
//
//   read_names --models DIR [--threads N] [--spin] [--repeat N] [--gap-ms N | --on-request] [--users FILE]
//              MANIFEST.jsonl
//
// Each manifest line is {"image": "a.png", "cursor": [x, y], "expect": "Name",
// "roster": ["Name", ...], "cut": false, "kind": "chat"} (roster, cut and kind optional,
// other keys ignored, paths relative to the manifest; "cut": true marks a name the region
// leaves partly out, counted apart in the summary; "kind" names the scene the name was
// met in, and the pictures of each kind are then counted on a line of their own before
// the summary). Each picture is read as if it were the captured region:
// detection, recognition, name parsing and roster matching, no network. With --users, the names
// then go through the capture's look-up and verification (spelling variants, hosts in
// order, caches, the choice) against an in-process host that knows the players listed
// in FILE, one name a line; "chosen" is then what the overlay would show, "read" the
// first name before the look-up and "player" the account shown; the summary also counts
// the pictures that showed another player's account and those that showed none. One JSON
// line per picture ("lines" the texts read, "boxes" their boxes as [x, y, width, height]),
// then a summary line. --repeat reads every picture N times (the timings of all
// reads count; the line shows the last). "cpuMs" is the reading thread's processor time,
// the cost of a read on an idle processor when --threads 1 keeps the whole read on that
// thread; "processCpuMs" that of the whole process (the runtime's workers included).
// With --repeat, "allMs" and "allProcessCpuMs" hold every read's figures. With --on-request
// each read waits for a line on standard input and then prints {"read": i, "ms": ...,
// "processCpuMs": ...} at once: the benchmarks on the running program ask for one read
// between two captures, so that the reference is measured in the same minutes as the program.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/geometry.h"
#include "detect/lookup_client.h"
#include "detect/lookup_entries.h"
#include "detect/player_choice.h"
#include "detect/reported_candidate.h"
#include "ocr/paddle/engine_loader.h"
#include "ocr/paddle/image_file.h"
#include "ocr/paddle/reader.h"
#include "ocr/region_names.h"
#include "ocr/username.h"
#include "platform/onnx/onnx_model.h"
#include "text/ascii_case.h"
#include "users_directory.h"

namespace {

using namespace tavrin;
using Clock = std::chrono::steady_clock;

// A resource folder whose "models" is the folder given on the command line.
class ModelsFolder final : public platform::Resources {
 public:
  explicit ModelsFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
  Result<std::filesystem::path> resolve(std::string_view relative) const override {
    if (relative == paddle::models_folder_name) return folder_;
    return folder_.parent_path() / relative;
  }

 private:
  std::filesystem::path folder_;
};

constexpr const char* usage =
    "usage: read_names --models DIR [--threads N] [--spin] [--repeat N] [--gap-ms N | --on-request]\n"
    "                  [--users FILE] MANIFEST.jsonl\n"
    "  --models DIR    the folder holding the detection and recognition models (required)\n"
    "  --threads N     inference threads per model run (default: the runtime's choice)\n"
    "  --spin          let the inference threads spin between runs\n"
    "  --repeat N      read every picture N times (default 1)\n"
    "  --gap-ms N      wait N ms between repeated reads, as between captures (default 0)\n"
    "  --on-request    start each read when a line arrives on standard input, and report it\n"
    "                  at once; the reads end early when the input does\n"
    "  --users FILE    look the names up, as a capture with verification on does, against an\n"
    "                  in-process host knowing the players in FILE (one name a line)\n"
    "  --help          this text\n";

// How repeated reads of a picture are spaced.
struct Pacing {
  int gap_ms = 0;
  bool on_request = false;
};

struct Options {
  std::filesystem::path models;
  std::filesystem::path manifest;
  std::filesystem::path users;
  int threads = 0;
  int repeat = 1;
  Pacing pacing;
  bool spin = false;
  bool help = false;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      return options;
    }
    if (arg == "--models" && i + 1 < argc) {
      options.models = argv[++i];
    } else if (arg == "--threads" && i + 1 < argc) {
      options.threads = std::stoi(argv[++i]);
    } else if (arg == "--spin") {
      options.spin = true;
    } else if (arg == "--gap-ms" && i + 1 < argc) {
      options.pacing.gap_ms = std::max(0, std::stoi(argv[++i]));
    } else if (arg == "--on-request") {
      options.pacing.on_request = true;
    } else if (arg == "--repeat" && i + 1 < argc) {
      options.repeat = std::max(1, std::stoi(argv[++i]));
    } else if (arg == "--users" && i + 1 < argc) {
      options.users = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && options.manifest.empty()) {
      options.manifest = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.models.empty() || options.manifest.empty()) return std::nullopt;
  return options;
}

// Waits until read number `index` may start; false once the requests have ended.
bool wait_for_turn(const Pacing& pacing, int index) {
  if (pacing.on_request) {
    std::string request;
    return static_cast<bool>(std::getline(std::cin, request));
  }
  if (index > 0 && pacing.gap_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pacing.gap_ms));
  return true;
}

double milliseconds_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of the calling thread: with one inference worker (--threads 1) the whole
// read runs on it, so this is what a read costs on an idle processor.
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const double rank = fraction * static_cast<double>(values.size() - 1);
  const auto below = static_cast<std::size_t>(std::floor(rank));
  const auto above = std::min(below + 1, values.size() - 1);
  return values[below] + (values[above] - values[below]) * (rank - static_cast<double>(below));
}

double process_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB on Linux
}

double one_decimal(double value) { return std::round(value * 10.0) / 10.0; }

// The first candidate and up to four others with another name.
nlohmann::ordered_json alternates_of(const std::vector<Candidate>& candidates) {
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (std::size_t i = 1; i < candidates.size() && names.size() < 4; ++i) {
    if (!text::equal_ignoring_ascii_case(candidates[i].username, candidates[0].username))
      names.push_back(candidates[i].username);
  }
  return names;
}

std::vector<std::string> names_of(const std::vector<Candidate>& candidates) {
  std::vector<std::string> names;
  for (const Candidate& candidate : candidates) names.push_back(candidate.username);
  return names;
}

struct Outcome {
  bool ok = false;
  // With the look-up: the first name before it was right.
  bool read_ok = false;
  // With the look-up: an account was shown, and it is not the expected player's.
  bool wrong_player = false;
  // Two or more spellings the look-up asks for the name read first are players.
  bool spellings_resolve = false;
  // With the look-up: no account was shown.
  bool no_player = false;
  std::vector<double> ms;
};

// The counts of the pictures of one kind of scene, or of all of them.
struct KindTally {
  std::string kind;
  std::size_t whole = 0;
  std::size_t cut = 0;
  std::size_t read = 0;
  std::size_t read_when_whole = 0;
  std::size_t read_before_lookup = 0;
  std::size_t wrong_players = 0;
  std::size_t wrong_players_when_cut = 0;
  std::size_t no_players = 0;
  std::size_t spellings_resolve = 0;

  std::size_t total() const { return whole + cut; }

  void count(bool is_cut, const Outcome& outcome) {
    ++(is_cut ? cut : whole);
    if (outcome.ok) ++read;
    if (outcome.ok && !is_cut) ++read_when_whole;
    if (outcome.read_ok) ++read_before_lookup;
    if (outcome.wrong_player) ++wrong_players;
    if (outcome.wrong_player && is_cut) ++wrong_players_when_cut;
    if (outcome.no_player) ++no_players;
    if (outcome.spellings_resolve) ++spellings_resolve;
  }
};

KindTally& tally_of(std::vector<KindTally>& tallies, const std::string& kind) {
  auto tally = std::find_if(tallies.begin(), tallies.end(), [&](const KindTally& t) { return t.kind == kind; });
  if (tally == tallies.end()) tally = tallies.insert(tallies.end(), KindTally{kind});
  return *tally;
}

// One line a kind: names the region holds whole and how many of them came out right;
// with the look-up also the pictures that showed another player's account (those with a
// cut name among them) and those that showed none.
void print_kinds(const std::vector<KindTally>& tallies, bool with_lookup) {
  for (const KindTally& t : tallies) {
    std::printf("kind %s: right %zu of the %zu the region holds whole, %zu cut", t.kind.c_str(), t.read_when_whole,
                t.whole, t.cut);
    if (with_lookup)
      std::printf(", another player shown %zu (%zu of them cut), no player %zu", t.wrong_players,
                  t.wrong_players_when_cut, t.no_players);
    std::printf("\n");
  }
}

// `lookup` is the session's look-up client with --users, null without.
// How many of the names the look-up asks for the candidate read first are players.
std::size_t players_among_the_first_names(const bench::UsersDirectory& directory,
                                          const std::vector<Candidate>& candidates) {
  std::size_t players = 0;
  for (const detect::LookupEntry& entry : detect::lookup_names(candidates))
    if (entry.candidate == 0 && directory.find(entry.name)) ++players;
  return players;
}

Outcome read_one(const OcrEngine& engine, LookupClient* lookup, const bench::UsersDirectory* directory,
                 const nlohmann::json& entry, const std::filesystem::path& base, int repeat, const Pacing& pacing) {
  nlohmann::ordered_json out;
  const std::string image_name = entry.value("image", "");
  out["image"] = image_name;
  const std::string expect = entry.value("expect", "");
  std::vector<std::string> roster;
  if (entry.contains("roster")) roster = entry["roster"].get<std::vector<std::string>>();
  const auto cursor = entry.value("cursor", std::vector<std::int32_t>{0, 0});

  Outcome outcome;
  auto image = paddle::load_rgb_image(base / image_name);
  if (!image || cursor.size() != 2) {
    out["chosen"] = nullptr;
    out["alternates"] = nlohmann::ordered_json::array();
    out["lines"] = nlohmann::ordered_json::array();
    out["ok"] = false;
    out["ms"] = nullptr;
    out["error"] = image ? "cursor must be [x, y]" : image.error().log_text();
    std::cout << out.dump() << "\n";
    return outcome;
  }
  const Rect region{0, 0, image->width, image->height};
  const RegionPoint at = cursor_in_region(region, cursor[0], cursor[1]);
  Result<std::vector<OcrLine>> read = fail(AppError::runtime("not read"));
  std::vector<Candidate> candidates;
  double ms = 0.0;
  double cpu_ms = 0.0;
  double process_ms = 0.0;
  nlohmann::ordered_json all_ms = nlohmann::ordered_json::array();
  nlohmann::ordered_json all_process_ms = nlohmann::ordered_json::array();
  for (int i = 0; i < repeat; ++i) {
    if (!wait_for_turn(pacing, i)) break;
    const auto start = Clock::now();
    const double cpu_start = thread_cpu_ms();
    const double process_start = process_cpu_ms();
    read = paddle::read_lines(engine, *image, at);
    candidates = read ? names_in_region(*read, image->width, image->height, at, roster) : std::vector<Candidate>{};
    ms = milliseconds_since(start);
    cpu_ms = thread_cpu_ms() - cpu_start;
    process_ms = process_cpu_ms() - process_start;
    outcome.ms.push_back(ms);
    all_ms.push_back(one_decimal(ms));
    all_process_ms.push_back(one_decimal(process_ms));
    if (pacing.on_request) {
      std::cout << nlohmann::ordered_json{{"read", i},
                                          {"ms", one_decimal(ms)},
                                          {"processCpuMs", one_decimal(process_ms)}}
                       .dump()
                << std::endl;
    }
  }

  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  nlohmann::ordered_json boxes = nlohmann::ordered_json::array();
  if (read) {
    for (const auto& line : *read) {
      lines.push_back(line.text);
      boxes.push_back({line.box.x, line.box.y, line.box.width, line.box.height});
    }
  }
  const bool found = read && !candidates.empty();
  if (lookup) {
    out["read"] = found ? nlohmann::ordered_json(candidates[0].username) : nlohmann::ordered_json(nullptr);
    outcome.read_ok = found && candidates[0].username == expect;
    if (found) {
      detect::PlayerChoice choice = detect::look_up_player(*lookup, candidates, *image);
      out["chosen"] = choice.chosen.username;
      out["player"] = choice.user ? nlohmann::ordered_json(choice.user->id) : nlohmann::ordered_json(nullptr);
      out["alternates"] = names_of(detect::pick_alternates(candidates, choice.chosen.username));
      outcome.ok = choice.chosen.username == expect;
      outcome.wrong_player = choice.user && choice.user->name != expect;
      outcome.no_player = !choice.user;
      if (directory) outcome.spellings_resolve = players_among_the_first_names(*directory, candidates) >= 2;
    } else {
      out["chosen"] = nullptr;
      out["player"] = nullptr;
      out["alternates"] = nlohmann::ordered_json::array();
      outcome.no_player = true;
    }
  } else {
    out["chosen"] = found ? nlohmann::ordered_json(candidates[0].username) : nlohmann::ordered_json(nullptr);
    out["alternates"] = found ? alternates_of(candidates) : nlohmann::ordered_json::array();
    outcome.ok = found && candidates[0].username == expect;
  }
  out["lines"] = lines;
  out["boxes"] = boxes;
  out["ok"] = outcome.ok;
  out["ms"] = one_decimal(ms);
  out["cpuMs"] = one_decimal(cpu_ms);
  out["processCpuMs"] = one_decimal(process_ms);
  if (repeat > 1) {
    out["allMs"] = std::move(all_ms);
    out["allProcessCpuMs"] = std::move(all_process_ms);
  }
  if (!read) out["error"] = read.error().log_text();
  std::cout << out.dump() << "\n";
  return outcome;
}

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (options && options->help) {
    std::cout << usage;
    return 0;
  }
  if (!options) {
    std::cerr << usage;
    return 2;
  }
  std::ifstream manifest(options->manifest);
  if (!manifest) {
    std::cerr << "read_names: cannot open " << options->manifest << "\n";
    return 2;
  }

  // One client for the whole run, as one program session has: its caches carry over
  // from picture to picture.
  std::unique_ptr<LookupClient> lookup;
  std::optional<bench::UsersDirectory> directory;
  if (!options->users.empty()) {
    directory = bench::UsersDirectory::read(options->users);
    if (!directory) {
      std::cerr << "read_names: cannot open " << options->users << "\n";
      return 2;
    }
    const detect::LookupHosts hosts;
    lookup = std::make_unique<LookupClient>(directory->host(hosts), hosts);
  }

  const ModelsFolder resources(options->models);
  const platform::onnx::OnnxModelLoader loader({options->threads, options->spin});
  const auto load_start = Clock::now();
  auto engine = paddle::load_ocr_engine({resources, std::nullopt, loader});
  const double load_ms = milliseconds_since(load_start);
  if (!engine) {
    std::cerr << "read_names: " << engine.error().log_text() << "\n";
    return 1;
  }

  const auto base = options->manifest.parent_path();
  KindTally all;
  std::vector<double> times;
  std::vector<KindTally> kinds;
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    const auto entry = nlohmann::json::parse(line, nullptr, false);
    if (entry.is_discarded() || !entry.is_object()) {
      std::cerr << "read_names: skipping a line that is not a JSON object\n";
      continue;
    }
    const Outcome outcome = read_one(**engine, lookup.get(), directory ? &*directory : nullptr, entry, base,
                                     options->repeat, options->pacing);
    const bool is_cut = entry.value("cut", false);
    all.count(is_cut, outcome);
    if (entry.contains("kind") && entry["kind"].is_string()) tally_of(kinds, entry["kind"]).count(is_cut, outcome);
    times.insert(times.end(), outcome.ms.begin(), outcome.ms.end());
  }

  print_kinds(kinds, lookup != nullptr);
  if (lookup)
    std::printf(
        "spellings: %zu of %zu pictures with two or more of the names asked for the name read first being players\n",
        all.spellings_resolve, all.total());
  if (lookup)
    std::printf(
        "with the look-up: chosen %zu of %zu (%zu of the %zu the region holds whole), read first before it %zu of "
        "%zu, another player shown %zu, no player %zu\n",
        all.read, all.total(), all.read_when_whole, all.whole, all.read_before_lookup, all.total(), all.wrong_players,
        all.no_players);
  std::printf(
      "read %zu of %zu names (%zu of the %zu the region holds whole), median %.1f ms, p90 %.1f ms, "
      "engine load %.0f ms, peak RSS %.0f MiB\n",
      all.read, all.total(), all.read_when_whole, all.whole, percentile(times, 0.5), percentile(times, 0.9), load_ms,
      peak_rss_mib());
  return 0;
}
