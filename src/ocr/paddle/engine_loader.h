#pragma once
// Loads the OCR engine from the model files, once per process: the first caller loads
// while later callers wait on the cell's lock and then share the same engine. A failed
// load leaves the cell empty, so the next call tries again.

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "error/app_error.h"
#include "ocr/paddle/inference_model.h"
#include "ocr/paddle/ocr_engine.h"
#include "platform/resources.h"
#include "state/lazy_cell.h"

namespace tavrin::paddle {

inline constexpr std::string_view models_folder_name = "models";
inline constexpr std::string_view detector_model_stem = "ppocr-detection";
inline constexpr std::string_view recognizer_model_stem = "ppocr-recognition";
inline constexpr std::string_view charset_file_name = "ppocr-charset.txt";

// Where the engine's files are looked for: "models" in the program's resource folder,
// then the development folder (the source tree's models/, fixed when the program is
// built) when the first lacks the detector model.
struct ModelSources {
  const platform::Resources& resources;
  std::optional<std::filesystem::path> development_folder;
  const ModelLoader& loader;
};

// The source tree's models folder when this build knows one.
std::optional<std::filesystem::path> development_models_folder();

// Loads both models and the character list. Every failure is ModelMissing naming the
// file (or the folder that lacks the detector model); a recogniser whose declared class
// count does not fit the character list names both.
Result<std::shared_ptr<OcrEngine>> load_ocr_engine(const ModelSources& sources);

// The engine in `cell` (the application state's OCR engine cell), loading it under the
// cell's lock on first use.
Result<std::shared_ptr<OcrEngine>> ocr_engine(LazyCell<OcrEngine>& cell, const ModelSources& sources);

// The inference runtime's first two runs of the detector take several times as long as
// the later ones (it settles its memory and kernels then), whatever the picture: reading
// an empty region that often spares the first capture that cost.
inline constexpr int warm_up_readings = 2;
void warm_up(const OcrEngine& engine);

// The start-up task: loads the engine and warms it up, then keeps it in `cell` (unless
// a capture filled the cell first); a failure is only logged (an error for the log, a
// notice for the user), and the next capture tries again.
void preload_ocr_engine(LazyCell<OcrEngine>& cell, const ModelSources& sources);

}  // namespace tavrin::paddle
