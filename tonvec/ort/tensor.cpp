/*
 * Converts tensor elements between float and binary16. The constructors loop over the source and
 * pass each element through one of the two bit-level functions, while ToFloat16 and ToFloat build
 * the other type from data and a copied shape.
 */
#include "tonvec/ort/tensor.h"

#include <bit>

namespace tonvec::ort {

uint16_t FloatToHalfBits(float value) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  const auto sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
  const uint32_t magnitude = bits & 0x7FFFFFFFu;

  uint16_t half = 0;
  if (magnitude >= 0x47800000u) {  // 65536 and up, infinity, NaN
    half = magnitude > 0x7F800000u ? 0x7E00 : 0x7C00;
  } else if (magnitude >= 0x38800000u) {  // a normal binary16; a mantissa carry may reach infinity
    // Subtracting 0x38000000 rebiases the exponent from 127 to 15; 0x0FFF plus the lowest kept bit
    // rounds ties to even. 1.0f, 0x3F800000, gives 0x3C00, and 65520 carries up to 0x7C00,
    // infinity.
    half = static_cast<uint16_t>((magnitude - 0x38000000u + 0x0FFFu + ((magnitude >> 13) & 1u)) >> 13);
  } else {  // subnormal or zero: adding 0.5 lines the result up in units of 2^-24
    // Floats from 0.5 up to 1 are 2^-24 apart, so the addition itself rounds, relying on the
    // default round-to-nearest mode. An input of 2^-24 gives 0x3F000001, hence half 1.
    const float shifted = std::bit_cast<float>(magnitude) + 0.5f;
    half = static_cast<uint16_t>(std::bit_cast<uint32_t>(shifted) & 0xFFFFu);
  }
  return static_cast<uint16_t>(half | sign);
}

float HalfBitsToFloat(uint16_t bits) {
  uint32_t magnitude = static_cast<uint32_t>(bits & 0x7FFFu) << 13;
  const uint32_t exponent = (bits >> 10) & 0x1Fu;
  float value = 0.0f;
  if (exponent == 0x1F) {
    value = std::bit_cast<float>(magnitude + 0x70000000u);
  } else if (exponent != 0) {
    value = std::bit_cast<float>(magnitude + 0x38000000u);
  } else {
    // A subnormal has no implicit leading one, so it is given the exponent of 2^-14 and that one
    // is subtracted again. Bits 0x0001 become 2^-14 + 2^-24, then 2^-24.
    magnitude += 0x38800000u;
    value = std::bit_cast<float>(magnitude) - 6.103515625e-05f;  // 2^-14
  }
  const uint32_t sign = static_cast<uint32_t>(bits & 0x8000u) << 16;
  return std::bit_cast<float>(std::bit_cast<uint32_t>(value) | sign);
}

Tensor::Tensor(std::vector<float> data, std::vector<int64_t> shape) : data(std::move(data)), shape(std::move(shape)) {}

Tensor::Tensor(const std::vector<Ort::Float16_t>& halves, std::vector<int64_t> shape) : shape(std::move(shape)) {
  data.reserve(halves.size());
  for (const Ort::Float16_t half : halves) {
    data.push_back(HalfBitsToFloat(half.val));
  }
}

uint64_t Tensor::NumElements() const { return data.size(); }

TensorFloat16 Tensor::ToFloat16() const { return TensorFloat16(data, shape); }

TensorFloat16::TensorFloat16(std::vector<Ort::Float16_t> data, std::vector<int64_t> shape)
    : data(std::move(data)), shape(std::move(shape)) {}

TensorFloat16::TensorFloat16(const std::vector<float>& values, std::vector<int64_t> shape) : shape(std::move(shape)) {
  data.reserve(values.size());
  for (const float value : values) {
    data.push_back(Ort::Float16_t::FromBits(FloatToHalfBits(value)));
  }
}

uint64_t TensorFloat16::NumElements() const { return data.size(); }

Tensor TensorFloat16::ToFloat() const { return Tensor(data, shape); }

}  // namespace tonvec::ort
