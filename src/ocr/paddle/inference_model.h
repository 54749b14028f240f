#pragma once
// A loaded neural network that maps one image tensor to its outputs, and the loader that
// makes one from a model file. The inference runtime sits behind these.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "error/app_error.h"
#include "ocr/paddle/tensor.h"

namespace tavrin::paddle {

class InferenceModel {
 public:
  virtual ~InferenceModel() = default;
  // The model's first output for `input`. Safe to call from several threads at once.
  // Fails with Recognition and the runtime's text.
  virtual Result<OutputTensor> run(const ImageTensor& input) const = 0;
  // The first output's shape as the model file declares it, read once at load: -1 for a
  // dimension only a run decides, empty when the file does not say.
  virtual const std::vector<std::int64_t>& declared_output_shape() const = 0;
};

class ModelLoader {
 public:
  virtual ~ModelLoader() = default;
  // Fails with ModelMissing "<path>: <runtime's text>".
  virtual Result<std::unique_ptr<InferenceModel>> load(const std::filesystem::path& file) const = 0;
  // The model file extension, with its dot.
  virtual std::string_view file_extension() const = 0;
};

}  // namespace tavrin::paddle
