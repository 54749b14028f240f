#pragma once
// What reading a name needs, loaded once and shared read-only by every capture: the
// detector and recogniser models, the recogniser's classes, the classes a name may use
// and the fixed settings of both stages.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "error/app_error.h"
#include "ocr/paddle/engine_config.h"
#include "ocr/paddle/inference_model.h"

namespace tavrin {

// The two files whose agreement the recogniser's classes depend on, named when they
// disagree.
struct RecognizerFiles {
  std::filesystem::path model;
  std::filesystem::path charset;
};

class OcrEngine {
 public:
  // `charset` is the recogniser's classes (blank first, space last); the allowed-class
  // mask is derived from it. Neither model may be null.
  OcrEngine(std::unique_ptr<paddle::InferenceModel> detector, std::unique_ptr<paddle::InferenceModel> recognizer,
            std::vector<std::string> charset, RecognizerFiles files = {});
  OcrEngine(const OcrEngine&) = delete;
  OcrEngine& operator=(const OcrEngine&) = delete;

  const paddle::InferenceModel& detector() const { return *detector_; }
  const paddle::InferenceModel& recognizer() const { return *recognizer_; }
  const std::vector<std::string>& charset() const { return charset_; }
  const std::vector<bool>& allowed() const { return allowed_; }
  // The classes that end a word (blanks and punctuation).
  const std::vector<bool>& breaks() const { return breaks_; }
  const paddle::DetectorConfig& detector_config() const { return detector_config_; }
  const paddle::RecognizerConfig& recognizer_config() const { return recognizer_config_; }

  // A recogniser with another number of classes than the charset has entries belongs to
  // another character list, so nothing it reads can be decoded: a broken install, and
  // ModelMissing naming both files.
  Result<void> check_class_count(std::int64_t classes) const;

 private:
  std::unique_ptr<const paddle::InferenceModel> detector_;
  std::unique_ptr<const paddle::InferenceModel> recognizer_;
  std::vector<std::string> charset_;
  std::vector<bool> allowed_;
  std::vector<bool> breaks_;
  RecognizerFiles files_;
  paddle::DetectorConfig detector_config_;
  paddle::RecognizerConfig recognizer_config_;
};

}  // namespace tavrin
