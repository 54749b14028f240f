#include "ocr/paddle/engine_loader.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "config/settings.h"
#include "diagnostics/log.h"
#include "image/rgb_image.h"
#include "ocr/paddle/charset.h"
#include "ocr/paddle/reader.h"
#include "ocr/paddle/recognition.h"
#include "text/utf8.h"

namespace tavrin::paddle {
namespace {

AppError file_error(const std::filesystem::path& file, std::string_view text) {
  return AppError::model_missing(file.string() + ": " + std::string(text));
}

bool file_exists(const std::filesystem::path& file) {
  std::error_code error;
  return std::filesystem::exists(file, error);
}

Result<std::string> read_charset(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(file_error(file, std::error_code(errno, std::generic_category()).message()));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return fail(file_error(file, "read error"));
  if (!text::is_valid_utf8(text)) return fail(file_error(file, "stream did not contain valid UTF-8"));
  return text;
}

// The folder holding the three files: the resource folder, or the development folder
// when only it has the detector model.
Result<std::filesystem::path> choose_models_folder(const ModelSources& sources, const std::string& detector_file) {
  auto resource = sources.resources.resolve(models_folder_name);
  if (!resource) return fail(AppError::model_missing(resource.error().log_text()));
  if (file_exists(*resource / detector_file)) return *resource;
  if (sources.development_folder && file_exists(*sources.development_folder / detector_file))
    return *sources.development_folder;
  return fail(AppError::model_missing(resource->string()));
}

}  // namespace

std::optional<std::filesystem::path> development_models_folder() {
#ifdef TAVRIN_DEVELOPMENT_MODELS_DIR
  return std::filesystem::path(TAVRIN_DEVELOPMENT_MODELS_DIR);
#else
  return std::nullopt;
#endif
}

Result<std::shared_ptr<OcrEngine>> load_ocr_engine(const ModelSources& sources) {
  const std::string extension(sources.loader.file_extension());
  const std::string detector_file = std::string(detector_model_stem) + extension;
  auto folder = choose_models_folder(sources, detector_file);
  if (!folder) return fail(folder.error());

  auto detector = sources.loader.load(*folder / detector_file);
  if (!detector) return fail(detector.error());
  RecognizerFiles files{*folder / (std::string(recognizer_model_stem) + extension), *folder / charset_file_name};
  auto charset_text = read_charset(files.charset);
  if (!charset_text) return fail(charset_text.error());
  std::vector<std::string> charset = build_charset(*charset_text);
  auto recognizer = sources.loader.load(files.model);
  if (!recognizer) return fail(recognizer.error());
  const auto classes = declared_class_count(**recognizer);
  auto engine =
      std::make_shared<OcrEngine>(std::move(*detector), std::move(*recognizer), std::move(charset), std::move(files));
  if (classes) {
    if (auto fits = engine->check_class_count(*classes); !fits) return fail(fits.error());
  }
  return engine;
}

Result<std::shared_ptr<OcrEngine>> ocr_engine(LazyCell<OcrEngine>& cell, const ModelSources& sources) {
  return cell.get_or_try_init([&] { return load_ocr_engine(sources); });
}

void warm_up(const OcrEngine& engine) {
  const CaptureSettings region;
  const RgbImage blank = RgbImage::black(region.width, region.height);
  // Only the models need warming; what a warm-up read does not matter. Nothing is found
  // under the cursor on a blank region, so each read warms the detector's second look too.
  const RegionPoint centre{static_cast<std::int32_t>(blank.width / 2), static_cast<std::int32_t>(blank.height / 2)};
  for (int i = 0; i < warm_up_readings; ++i) (void)read_lines(engine, blank, centre);
}

void preload_ocr_engine(LazyCell<OcrEngine>& cell, const ModelSources& sources) {
  // Warmed before the cell holds it: a capture that starts meanwhile waits for the warm
  // engine instead of running its first reading beside the warm-up's, both slow then.
  auto engine = cell.get_or_try_init([&]() -> Result<std::shared_ptr<OcrEngine>> {
    auto loaded = load_ocr_engine(sources);
    if (loaded) warm_up(**loaded);
    return loaded;
  });
  if (engine) return;
  const std::string text = engine.error().log_text();
  diagnostics::error("jix_lumiro_lib", "recognizer warmup failed: " + text);
  diagnostics::warn("notice", "The name reader couldn't load: " + text);
}

}  // namespace tavrin::paddle
