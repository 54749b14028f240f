#pragma once
// Models run by ONNX Runtime. The runtime's types stay in the .cpp.

#include "ocr/paddle/inference_model.h"

namespace tavrin::paddle {

struct OnnxOptions {
  // Worker threads inside one model run; 0 picks the processors this process may use, 1 to 4.
  int intra_op_threads = 0;
  // Whether idle workers spin waiting for the next piece of work: a little faster, but it
  // burns processor time that the game on the same machine needs.
  bool allow_spinning = false;
};

// The worker count that `intra_op_threads` 0 stands for.
int default_intra_op_threads();

class OnnxModelLoader final : public ModelLoader {
 public:
  explicit OnnxModelLoader(OnnxOptions options = {}) : options_(options) {}
  Result<std::unique_ptr<InferenceModel>> load(const std::filesystem::path& file) const override;
  std::string_view file_extension() const override { return ".onnx"; }

 private:
  OnnxOptions options_;
};

}  // namespace tavrin::paddle
