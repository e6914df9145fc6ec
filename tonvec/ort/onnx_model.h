#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <tl/expected.hpp>

#include "tonvec/error.h"
#include "tonvec/export.h"
#include "tonvec/ort/tensor.h"

namespace tonvec::ort {

// One model input or output.
struct ONNXNodeInfo {
  std::string name;
  std::vector<int64_t> shape;  // a dynamic dimension reads -1
  uint64_t num_elements = 0;   // as the runtime reports it; the largest value when a dimension is dynamic
  bool is_float16 = false;     // element type 16-bit float
};

// The model's custom metadata.
using ONNXModelMetadata = std::unordered_map<std::string, std::string>;

// The ONNX Runtime interface table (version 16) that libtonvec uses, obtained once when the
// library is loaded; null when the installed runtime does not offer that version. libharmlet
// shares it rather than asking the runtime for another.
TONVEC_API const OrtApi* RuntimeApi();

// One inference session with its own runtime environment. Every runtime failure is
// reported as an error value; no runtime exception leaves this class.
class TONVEC_API ONNXModel {
 public:
  // A model without a session; Run on it fails with ModelRunError.
  ONNXModel();
  ~ONNXModel();
  ONNXModel(ONNXModel&& other) noexcept;
  ONNXModel& operator=(ONNXModel&& other) noexcept;
  ONNXModel(const ONNXModel&) = delete;
  ONNXModel& operator=(const ONNXModel&) = delete;

  // num_threads sets the intra- and inter-op thread counts. 0 leaves the inter-op count to the
  // runtime and gives the intra-op pool one thread per core among the CPUs the process may
  // run on (its affinity mask), which the runtime's own choice does not see. Pool threads wait
  // for work blocked, not spinning. FromPath maps the file and reads it in at once; weights
  // kept in files beside the model are found there.
  // InvalidThreadCount for a negative count, ModelLoadError when the runtime cannot load
  // the model or it has inputs or outputs that are not tensors.
  static tl::expected<ONNXModel, TonvecErrorCode> FromPath(const std::string& path, int32_t num_threads);
  static tl::expected<ONNXModel, TonvecErrorCode> FromBytes(const std::vector<uint8_t>& bytes, int32_t num_threads);

  // One float tensor per model output, in the model's output order. The runtime reads the
  // inputs' data in place. A count or shape that differs from the model's is logged and the
  // runtime decides; ModelRunError when the run fails or an output is not a float tensor
  // (a 16-bit float tensor for the TensorFloat16 overload, whose outputs are widened).
  tl::expected<std::vector<Tensor>, TonvecErrorCode> Run(std::vector<Tensor>& inputs) const;
  tl::expected<std::vector<Tensor>, TonvecErrorCode> Run(std::vector<TensorFloat16>& inputs) const;

  const std::vector<ONNXNodeInfo>& InputNodes() const;
  const std::vector<ONNXNodeInfo>& OutputNodes() const;
  const ONNXModelMetadata& Metadata() const;

  // Descriptions read from a session made with the runtime's own binding classes.
  static tl::expected<std::vector<ONNXNodeInfo>, TonvecErrorCode> RetrieveInputNodes(const Ort::Session& session);
  static tl::expected<std::vector<ONNXNodeInfo>, TonvecErrorCode> RetrieveOutputNodes(const Ort::Session& session);
  static tl::expected<ONNXModelMetadata, TonvecErrorCode> RetrieveMetadata(const Ort::Session& session);

  // Pointers to the nodes' names, valid while the nodes live.
  static std::vector<const char*> GetNodeNames(const std::vector<ONNXNodeInfo>& nodes);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tonvec::ort
