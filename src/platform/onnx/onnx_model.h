#pragma once
// The reading's models (ocr/paddle/inference_model.h) run by ONNX Runtime. The runtime's
// types stay in the .cpp.

#include "ocr/paddle/inference_model.h"

namespace tavrin::platform::onnx {

struct OnnxOptions {
  // Worker threads inside one model run; 0 picks the processors this process may use, 1 to 4.
  int intra_op_threads = 0;
  // Whether idle workers spin waiting for the next piece of work: a little faster, but it
  // burns processor time that the game on the same machine needs.
  bool allow_spinning = false;
};

// Sets ORT_DISABLE_TELEMETRY=1 in this process unless it is set so already. The runtime
// otherwise records the program, the system and the model files in the user's cache
// folder for upload to its maker. The first model load does it too; a program with
// threads of its own calls it first, while it is the only thread changing the environment.
void turn_off_runtime_telemetry();

// The worker count that `intra_op_threads` 0 stands for.
int default_intra_op_threads();

class OnnxModelLoader final : public paddle::ModelLoader {
 public:
  explicit OnnxModelLoader(OnnxOptions options = {}) : options_(options) {}
  Result<std::unique_ptr<paddle::InferenceModel>> load(const std::filesystem::path& file) const override;
  std::string_view file_extension() const override { return ".onnx"; }

 private:
  OnnxOptions options_;
};

}  // namespace tavrin::platform::onnx
