#pragma once

#include <cstdint>
#include <vector>

#include <onnxruntime_cxx_api.h>

#include "tonvec/export.h"

namespace tonvec::ort {

class TensorFloat16;

// Float elements in row-major order and the dimensions, as given. Only the runtime
// compares the two, when a model runs.
class TONVEC_API Tensor {
 public:
  Tensor() = default;
  Tensor(std::vector<float> data, std::vector<int64_t> shape);
  // Each binary16 value is widened to float.
  Tensor(const std::vector<Ort::Float16_t>& data, std::vector<int64_t> shape);

  // The length of data, not the product of the dimensions.
  uint64_t NumElements() const;
  TensorFloat16 ToFloat16() const;

  std::vector<float> data;
  std::vector<int64_t> shape;
};

// IEEE 754 binary16 elements and the dimensions.
class TONVEC_API TensorFloat16 {
 public:
  TensorFloat16() = default;
  TensorFloat16(std::vector<Ort::Float16_t> data, std::vector<int64_t> shape);
  // Each float is narrowed to binary16, rounding to nearest even.
  TensorFloat16(const std::vector<float>& data, std::vector<int64_t> shape);

  uint64_t NumElements() const;
  Tensor ToFloat() const;

  std::vector<Ort::Float16_t> data;
  std::vector<int64_t> shape;
};

// Bit-exact binary16 conversions used by the tensors.
TONVEC_API uint16_t FloatToHalfBits(float value);
TONVEC_API float HalfBitsToFloat(uint16_t bits);

}  // namespace tonvec::ort
