/*
 * Lets tests run the reading code without model files: an answer function is wrapped in a
 * FakeModel, and two such models with a charset make an OcrEngine. Input lists are shared
 * pointers, so a test can still inspect them after the engine has taken ownership of the models.
 */
#pragma once
// A stand-in for a loaded model: answers every run with a fixed output (or error) and
// remembers the inputs it was given.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ocr/paddle/inference_model.h"
#include "ocr/paddle/ocr_engine.h"

namespace tavrin::testing {

class FakeModel final : public paddle::InferenceModel {
 public:
  using Answer = std::function<Result<paddle::OutputTensor>(const paddle::ImageTensor&)>;
  // `declared_output_shape` is what the model file would declare; empty says nothing.
  explicit FakeModel(Answer answer, std::shared_ptr<std::vector<paddle::ImageTensor>> inputs = nullptr,
                     std::vector<std::int64_t> declared_output_shape = {})
      : answer_(std::move(answer)), inputs_(std::move(inputs)), declared_(std::move(declared_output_shape)) {}

  // Records the input before answering, so failed runs are counted too. The lock covers only the
  // recording; an answer that blocks does not hold up other runs.
  Result<paddle::OutputTensor> run(const paddle::ImageTensor& input) const override {
    if (inputs_) {
      std::lock_guard lock(mutex_);
      inputs_->push_back(input);
    }
    return answer_(input);
  }
  const std::vector<std::int64_t>& declared_output_shape() const override { return declared_; }

 private:
  Answer answer_;
  std::shared_ptr<std::vector<paddle::ImageTensor>> inputs_;
  std::vector<std::int64_t> declared_;
  // Belongs to one model, so give each model its own list and read it once the runs are over.
  mutable std::mutex mutex_;
};

// The tensor is built once and each run returns a copy of it, whatever the input.
inline FakeModel::Answer fixed_output(std::vector<std::int64_t> shape, std::vector<float> values) {
  auto output = paddle::OutputTensor::from_values(std::move(shape), std::move(values));
  return [output](const paddle::ImageTensor&) -> Result<paddle::OutputTensor> { return output; };
}

inline FakeModel::Answer failing_run(std::string text) {
  return
      [text](const paddle::ImageTensor&) -> Result<paddle::OutputTensor> { return fail(AppError::recognition(text)); };
}

// Neither model declares an output shape, so a class count can only show in a run.
inline std::shared_ptr<OcrEngine> fake_engine(
    FakeModel::Answer detector, FakeModel::Answer recognizer, std::vector<std::string> charset,
    std::shared_ptr<std::vector<paddle::ImageTensor>> detector_inputs = nullptr,
    std::shared_ptr<std::vector<paddle::ImageTensor>> recognizer_inputs = nullptr) {
  return std::make_shared<OcrEngine>(std::make_unique<FakeModel>(std::move(detector), std::move(detector_inputs)),
                                     std::make_unique<FakeModel>(std::move(recognizer), std::move(recognizer_inputs)),
                                     std::move(charset));
}

}  // namespace tavrin::testing
