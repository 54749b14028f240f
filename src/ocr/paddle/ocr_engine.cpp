/*
 * Builds the engine's shared read-only state and checks that a recogniser's class count matches
 * the character list. The masks are computed once here, so decoding each line only looks them up.
 */
#include "ocr/paddle/ocr_engine.h"

#include <cassert>
#include <string>

#include "ocr/paddle/charset.h"

namespace tavrin {

// Members initialise in the order the class declares them: charset_ must stay declared before
// allowed_ and breaks_, which are built from it.
OcrEngine::OcrEngine(std::unique_ptr<paddle::InferenceModel> detector,
                     std::unique_ptr<paddle::InferenceModel> recognizer, std::vector<std::string> charset,
                     RecognizerFiles files)
    : detector_(std::move(detector)),
      recognizer_(std::move(recognizer)),
      charset_(std::move(charset)),
      allowed_(paddle::allowed_class_mask(charset_, paddle::allowed_chars)),
      breaks_(paddle::word_break_mask(charset_)),
      files_(std::move(files)) {
  // Tests the members, because the parameters are already moved from.
  assert(detector_ && recognizer_ && "an engine needs both models");
}

Result<void> OcrEngine::check_class_count(std::int64_t classes) const {
  if (classes == static_cast<std::int64_t>(charset_.size())) return {};
  // The charset holds the file's lines plus the blank and the space.
  const std::size_t lines = charset_.size() >= 2 ? charset_.size() - 2 : 0;
  // With 100 charset entries, a model of 97 classes is reported against 98 lines.
  return fail(AppError::model_missing(files_.model.string() + ": " + std::to_string(classes) + " classes, but " +
                                      files_.charset.string() + " has " + std::to_string(lines) + " lines (" +
                                      std::to_string(charset_.size()) + " classes with the blank and the space)"));
}

}  // namespace tavrin
