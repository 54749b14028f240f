#include "platform/onnx/onnx_model.h"

#include <malloc.h>
#include <onnxruntime_cxx_api.h>
#include <onnxruntime_session_options_config_keys.h>
#include <sched.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tavrin::platform::onnx {

using paddle::ElementType;
using paddle::ImageTensor;
using paddle::InferenceModel;
using paddle::OutputTensor;

namespace {

constexpr int arena_grows_by_request = 1;  // the runtime's kSameAsRequested

// One memory arena for both models' runs, grown by what a run asks for. The runtime's own
// arena per session doubles each time it grows: after a few captures most of it was
// reserved and never used, tens of megabytes in a program that sits in the tray all day.
// Without it each session keeps its own arena, which still works.
void share_one_arena(Ort::Env& env) {
  try {
    Ort::MemoryInfo cpu = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
    Ort::ArenaCfg arena(/*max_mem=*/0, arena_grows_by_request, /*initial_chunk_size_bytes=*/-1,
                        /*max_dead_bytes_per_chunk=*/-1);
    env.CreateAndRegisterAllocator(cpu, arena);
  } catch (const std::exception&) {
  }
}

// One runtime environment for the whole process, made on first use. The telemetry
// switch is read when the environment is made.
Ort::Env& environment() {
  static Ort::Env env = [] {
    turn_off_runtime_telemetry();
    Ort::Env made(ORT_LOGGING_LEVEL_ERROR, "tavrin");
    share_one_arena(made);
    return made;
  }();
  return env;
}

class OnnxModel final : public InferenceModel {
 public:
  OnnxModel(Ort::Session session, std::string input_name, std::string output_name,
            std::vector<std::int64_t> output_shape)
      : session_(std::move(session)),
        input_name_(std::move(input_name)),
        output_name_(std::move(output_name)),
        output_shape_(std::move(output_shape)),
        memory_(Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault)) {}

  const std::vector<std::int64_t>& declared_output_shape() const override { return output_shape_; }

  Result<OutputTensor> run(const ImageTensor& input) const override {
    try {
      const auto shape = input.shape();
      // The runtime only reads the input buffer.
      Ort::Value tensor = Ort::Value::CreateTensor<float>(memory_, const_cast<float*>(input.values.data()),
                                                          input.values.size(), shape.data(), shape.size());
      const char* input_names[] = {input_name_.c_str()};
      const char* output_names[] = {output_name_.c_str()};
      std::vector<Ort::Value> outputs =
          session_.Run(Ort::RunOptions{nullptr}, input_names, &tensor, 1, output_names, 1);
      if (outputs.empty() || !outputs[0].IsTensor()) return OutputTensor{};
      auto value = std::make_shared<Ort::Value>(std::move(outputs[0]));
      const auto info = value->GetTensorTypeAndShapeInfo();
      OutputTensor output;
      output.shape = info.GetShape();
      if (info.GetElementType() == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) {
        output.type = ElementType::Float32;
        output.values = std::span<const float>(value->GetTensorData<float>(), info.GetElementCount());
      }
      output.storage = std::move(value);
      return output;
    } catch (const std::exception& e) {  // Ort::Exception and allocation failures
      return fail(AppError::recognition(e.what()));
    }
  }

 private:
  // Runs are thread-safe in the runtime; its C++ wrapper just does not mark them const.
  mutable Ort::Session session_;
  std::string input_name_;
  std::string output_name_;
  std::vector<std::int64_t> output_shape_;
  Ort::MemoryInfo memory_;
};

// Empty when the first output is not a tensor.
std::vector<std::int64_t> first_output_shape(const Ort::Session& session) {
  const Ort::TypeInfo info = session.GetOutputTypeInfo(0);
  if (info.GetONNXType() != ONNX_TYPE_TENSOR) return {};
  return info.GetTensorTypeAndShapeInfo().GetShape();
}

}  // namespace

void turn_off_runtime_telemetry() {
  constexpr const char* name = "ORT_DISABLE_TELEMETRY";
  const char* now = std::getenv(name);
  if (now && std::string_view(now) == "1") return;
  setenv(name, "1", 1);
}

// The processors this process may run on (fewer than the machine has when it is pinned),
// at most 4: beyond that the small models gain nothing.
int default_intra_op_threads() {
  cpu_set_t allowed;
  int available = static_cast<int>(std::thread::hardware_concurrency());
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) available = CPU_COUNT(&allowed);
  return std::clamp(available, 1, 4);
}

Result<std::unique_ptr<InferenceModel>> OnnxModelLoader::load(const std::filesystem::path& file) const {
  try {
    Ort::SessionOptions options;
    options.SetIntraOpNumThreads(options_.intra_op_threads > 0 ? options_.intra_op_threads
                                                               : default_intra_op_threads());
    options.AddConfigEntry("session.intra_op.allow_spinning", options_.allow_spinning ? "1" : "0");
    options.SetGraphOptimizationLevel(GraphOptimizationLevel::ORT_ENABLE_ALL);
    // The memory pattern plans one block per input shape and keeps it; every capture region
    // and every line crop has a shape of its own, so the blocks only pile up.
    options.DisableMemPattern();
    options.AddConfigEntry(kOrtSessionOptionsConfigUseEnvAllocators, "1");
    Ort::Session session(environment(), file.c_str(), options);
    if (session.GetInputCount() < 1 || session.GetOutputCount() < 1)
      return fail(AppError::model_missing(file.string() + ": the model has no input or no output"));
    Ort::AllocatorWithDefaultOptions allocator;
    std::string input = session.GetInputNameAllocated(0, allocator).get();
    std::string output = session.GetOutputNameAllocated(0, allocator).get();
    std::vector<std::int64_t> output_shape = first_output_shape(session);
    // The model file's parsed form and the graph optimiser's copies are freed by now, but
    // the C library keeps the memory they had for the process: give it back.
    malloc_trim(0);
    return std::make_unique<OnnxModel>(std::move(session), std::move(input), std::move(output),
                                       std::move(output_shape));
  } catch (const std::exception& e) {
    return fail(AppError::model_missing(file.string() + ": " + e.what()));
  }
}

}  // namespace tavrin::platform::onnx
