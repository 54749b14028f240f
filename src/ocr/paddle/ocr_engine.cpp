#include "ocr/paddle/ocr_engine.h"

#include <cassert>

#include "ocr/paddle/charset.h"

namespace tavrin {

OcrEngine::OcrEngine(std::unique_ptr<paddle::InferenceModel> detector,
                     std::unique_ptr<paddle::InferenceModel> recognizer, std::vector<std::string> charset)
    : detector_(std::move(detector)),
      recognizer_(std::move(recognizer)),
      charset_(std::move(charset)),
      allowed_(paddle::allowed_class_mask(charset_, paddle::allowed_chars)) {
  assert(detector_ && recognizer_ && "an engine needs both models");
}

}  // namespace tavrin
