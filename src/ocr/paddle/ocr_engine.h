#pragma once
// What reading a name needs, loaded once and shared read-only by every capture: the
// detector and recogniser models, the recogniser's classes, the classes a name may use
// and the fixed settings of both stages.

#include <memory>
#include <string>
#include <vector>

#include "ocr/paddle/engine_config.h"
#include "ocr/paddle/inference_model.h"

namespace tavrin {

class OcrEngine {
 public:
  // `charset` is the recogniser's classes (blank first, space last); the allowed-class
  // mask is derived from it. Neither model may be null.
  OcrEngine(std::unique_ptr<paddle::InferenceModel> detector, std::unique_ptr<paddle::InferenceModel> recognizer,
            std::vector<std::string> charset);
  OcrEngine(const OcrEngine&) = delete;
  OcrEngine& operator=(const OcrEngine&) = delete;

  const paddle::InferenceModel& detector() const { return *detector_; }
  const paddle::InferenceModel& recognizer() const { return *recognizer_; }
  const std::vector<std::string>& charset() const { return charset_; }
  const std::vector<bool>& allowed() const { return allowed_; }
  const paddle::DetectorConfig& detector_config() const { return detector_config_; }
  const paddle::RecognizerConfig& recognizer_config() const { return recognizer_config_; }

 private:
  std::unique_ptr<const paddle::InferenceModel> detector_;
  std::unique_ptr<const paddle::InferenceModel> recognizer_;
  std::vector<std::string> charset_;
  std::vector<bool> allowed_;
  paddle::DetectorConfig detector_config_;
  paddle::RecognizerConfig recognizer_config_;
};

}  // namespace tavrin
