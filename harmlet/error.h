#pragma once

#include <cstdint>

namespace harmlet {

// Error values of libharmlet. Fallible factories and computations return them inside
// tl::expected<T, ErrorCode>; operations that only report success return the code itself.
enum class ErrorCode : int32_t {
  Succeeded = 0,
  DatabaseOpenError = 1,   // the database file cannot be opened
  DatabaseParseError = 2,  // a database line is not a valid entry
  InvalidEmbedding = 3,    // pushed without an id, or with an id already present
  DatabaseDumpError = 4,   // the database file cannot be written
  ModelLoadError = 5,      // the encoder's model cannot be loaded
  AudioTooLong = 6,        // more than 30 minutes of audio
  AudioTooShort = 7,       // not enough audio for one 0.96 s example
  ModelNotLoaded = 8,      // Encode on an encoder that holds no model
  ModelRunError = 9,       // the inference run failed
  InvalidModelOutput = 10, // the model's first output holds fewer values than an embedding
};

}  // namespace harmlet
