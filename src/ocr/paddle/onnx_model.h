#pragma once
// Models run by ONNX Runtime. The runtime's types stay in the .cpp.

#include "ocr/paddle/inference_model.h"

namespace tavrin::paddle {

struct OnnxOptions {
  // Worker threads inside one model run; 0 lets the runtime choose.
  int intra_op_threads = 0;
};

class OnnxModelLoader final : public ModelLoader {
 public:
  explicit OnnxModelLoader(OnnxOptions options = {}) : options_(options) {}
  Result<std::unique_ptr<InferenceModel>> load(const std::filesystem::path& file) const override;
  std::string_view file_extension() const override { return ".onnx"; }

 private:
  OnnxOptions options_;
};

}  // namespace tavrin::paddle
