/*
 * Tests AudioFile against WAV files that are built in memory, written to a temporary directory and
 * opened by path. One parameterized suite checks that the same ramp reads back identically from
 * the accepted sample formats, and another that malformed files are refused with the same error
 * and message. The remaining tests cover partial reads, the end flag, mono mixing, truncated or
 * oversized headers, and empty or moved objects. Log output goes through a shared capture that the
 * fixture clears before each test, which is what lets tests compare complete message lists.
 */
#include "tonvec/io/audio_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tonvec/tests/log_capture.h"
#include "tonvec/tests/wav_builder.h"

namespace tonvec::io {
namespace {

using logfault::LogLevel;
using testing::BuildWav;
using testing::EncodeSamples;
using testing::LogCapture;
using testing::TempDir;
using testing::WavSpec;
using testing::WriteFile;

// Values k/128 are exact in every supported format, so every format must read them equally.
std::vector<double> Ramp(std::size_t count) {
  std::vector<double> samples;
  for (std::size_t i = 0; i < count; ++i) {
    // The cast to int comes before the subtraction because i is unsigned and would wrap below 128.
    // Index 0 gives -1.0, 128 gives 0 and 255 gives 127/128; then the ramp repeats.
    samples.push_back(static_cast<double>(static_cast<int>(i % 256) - 128) / 128.0);
  }
  return samples;
}

class AudioFileTest : public ::testing::Test {
 protected:
  // The capture is one instance shared by the tests, so messages left by an earlier test would
  // break the exact list comparisons.
  void SetUp() override { LogCapture::Instance().Clear(); }

  std::string Write(const std::string& name, const WavSpec& spec, const std::vector<double>& interleaved) {
    const auto path = dir_ / name;
    WriteFile(path, BuildWav(spec, EncodeSamples(spec, interleaved)));
    return path.string();
  }

  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    const auto path = dir_ / name;
    WriteFile(path, bytes);
    return path.string();
  }

  static std::vector<std::string> Errors() { return LogCapture::Instance().Texts(LogLevel::ERROR); }

  TempDir dir_;
};

// One encoding of the ramp. The format tag is 1 for integer PCM and 3 for IEEE float. The cases
// below fill the fields by position, so their order matters.
struct FormatCase {
  const char* name;
  uint16_t format_tag;
  uint16_t bits;
  bool extensible = false;
  bool big_endian = false;
};

class AudioFileFormatTest : public AudioFileTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioFileFormatTest, ReadsTheSameSamplesInEveryFormat) {
  const FormatCase& format = GetParam();
  const WavSpec spec{.format_tag = format.format_tag,
                     .channels = 1,
                     .sample_rate = 44100,
                     .bits_per_sample = format.bits,
                     .extensible = format.extensible,
                     .big_endian = format.big_endian};
  const std::vector<double> ramp = Ramp(1000);

  auto file = AudioFile::Open(Write("ramp.wav", spec, ramp));
  ASSERT_TRUE(file.has_value());
  const AudioFileInfo info = file->GetInfo();
  EXPECT_EQ(info.channels, 1u);
  EXPECT_EQ(info.sample_rate, 44100u);
  EXPECT_EQ(info.bits_per_sample, format.bits);
  EXPECT_EQ(info.num_frames, 1000u);

  const std::vector<float> samples = file->ReadFrames(1000);
  ASSERT_EQ(samples.size(), ramp.size());
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    // Exact equality is intended: k/128 needs few enough bits for a float to hold it without
    // rounding, so a scaling error in a decoder shows up at once.
    ASSERT_EQ(samples[i], static_cast<float>(ramp[i])) << "sample " << i;
  }
  // Reading exactly the last frame does not set the flag; a read must come up short first.
  EXPECT_FALSE(file->IsEnd());
  EXPECT_EQ(LogCapture::Instance().Texts(LogLevel::INFO),
            std::vector<std::string>{"Opened audio file '" + (dir_ / "ramp.wav").string() + "' successfully."});
}

// The lambda turns each case name into the test's suffix. GoogleTest accepts only letters, digits
// and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(Formats, AudioFileFormatTest,
                         ::testing::Values(FormatCase{"Unsigned8", 1, 8}, FormatCase{"Int16", 1, 16},
                                           FormatCase{"Int24", 1, 24}, FormatCase{"Int32", 1, 32},
                                           FormatCase{"Float32", 3, 32}, FormatCase{"ExtensibleInt24", 1, 24, true},
                                           FormatCase{"ExtensibleFloat32", 3, 32, true},
                                           FormatCase{"BigEndianInt16", 1, 16, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioFileTest, ReadsInPiecesAndSetsTheEndFlagForGood) {
  auto file = AudioFile::Open(Write("mono.wav", WavSpec{}, Ramp(1000)));
  ASSERT_TRUE(file.has_value());

  // A request for zero frames is met in full, so it does not count as reaching the end.
  EXPECT_TRUE(file->ReadFrames(0).empty());
  EXPECT_FALSE(file->IsEnd());
  EXPECT_EQ(file->ReadFrames(600).size(), 600u);
  EXPECT_FALSE(file->IsEnd());
  // Only 400 of the 1000 frames are left after the first 600, so this read is short and sets the
  // flag.
  EXPECT_EQ(file->ReadFrames(600).size(), 400u);
  EXPECT_TRUE(file->IsEnd());
  // Further reads, including one for zero frames, return nothing and must not clear the flag.
  EXPECT_TRUE(file->ReadFrames(1000).empty());
  EXPECT_TRUE(file->ReadFrames(0).empty());
  EXPECT_TRUE(file->IsEnd());
}

TEST_F(AudioFileTest, ReadingPastTheEndSetsTheEndFlag) {
  auto file = AudioFile::Open(Write("mono.wav", WavSpec{}, Ramp(1000)));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->ReadFrames(1500).size(), 1000u);
  EXPECT_TRUE(file->IsEnd());
}

TEST_F(AudioFileTest, MixesStereoToMonoAndWarnsOnce) {
  // Frames: (0.5, -0.5), (1.0, 1.0), (0.25, 0.75), (-1.0, -0.5)
  const std::vector<double> interleaved = {0.5, -0.5, 1.0, 1.0, 0.25, 0.75, -1.0, -0.5};
  auto file = AudioFile::Open(Write("stereo.wav", WavSpec{.format_tag = 3, .channels = 2, .bits_per_sample = 32}, interleaved));
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->GetInfo().channels, 2u);
  // Each mono sample is the mean of its pair: (0.5 - 0.5) / 2 is 0 and (-1.0 - 0.5) / 2 is -0.75.
  EXPECT_EQ(file->ReadFrames(4), (std::vector<float>{0.0f, 1.0f, 0.5f, -0.75f}));
  // The whole list is compared, so a second warning, for instance one at opening and one at
  // reading, would fail the test.
  EXPECT_EQ(LogCapture::Instance().Texts(LogLevel::WARNING),
            std::vector<std::string>{"Multi-channel audio file will be converted to mono."});
}

TEST_F(AudioFileTest, RefusesMoreThanTwoChannels) {
  // Sixty samples make ten frames of six channels. The file is well formed, so the refusal has its
  // own error code rather than FileOpenError.
  const std::string path = Write("six.wav", WavSpec{.channels = 6}, std::vector<double>(60, 0.25));
  auto file = AudioFile::Open(path);
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), TonvecErrorCode::UnsupportedChannelCount);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Expected the number of channels <= 2, but got 6."});
}

// Callers that skip has_value() get tl::bad_expected_access, which carries the same error code
// that error() would return.
TEST_F(AudioFileTest, FailedOpenThrowsOnValue) {
  auto file = AudioFile::Open((dir_ / "missing.wav").string());
  try {
    file.value();
    FAIL() << "value() of a failed open must throw";
  } catch (const tl::bad_expected_access<TonvecErrorCode>& error) {
    EXPECT_EQ(error.error(), TonvecErrorCode::FileOpenError);
  }
}

// Files that are not WAV files this reader takes: each fails with FileOpenError and the
// message names the path as given.
struct RefusedCase {
  // A plain function pointer suffices because the lambdas in the table capture nothing; the bytes
  // are built only when the case runs.
  const char* name;
  std::vector<uint8_t> (*bytes)();
};

// Eight frames of zero bytes under the given header.
std::vector<uint8_t> WithSpec(WavSpec spec) {
  // Sizes the data from channels and bits, with at least one byte per sample. At 72 bits and one
  // channel that is 8 * 9 = 72 bytes, so the data is present and the header field is what is
  // wrong.
  return BuildWav(spec, std::vector<uint8_t>(spec.channels * 8u * std::max(spec.bits_per_sample / 8, 1), 0));
}

// A chunk as it stands in the file: id, declared size, then the bytes actually present.
struct RawChunk {
  const char* id;
  uint32_t declared_size;
  std::vector<uint8_t> bytes;
};

// RIFF WAVE around the chunks, which are laid down exactly as given (no pad bytes added).
std::vector<uint8_t> WavOfChunks(const std::vector<RawChunk>& chunks) {
  std::vector<uint8_t> body;
  testing::PutTag(body, "WAVE");
  for (const RawChunk& chunk : chunks) {
    testing::PutTag(body, chunk.id);
    testing::PutU32(body, chunk.declared_size);
    body.insert(body.end(), chunk.bytes.begin(), chunk.bytes.end());
  }
  std::vector<uint8_t> out;
  testing::PutTag(out, "RIFF");
  // The RIFF size counts everything after itself, including the WAVE tag. It always matches the
  // bytes present, so a wrong size in these files comes from a chunk.
  testing::PutU32(out, static_cast<uint32_t>(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// The "fmt " chunk of 16-bit mono PCM at 44100 Hz.
RawChunk MonoFormat() {
  // The fields follow the order of the WAV format chunk: tag, channels, sample rate, bytes per
  // second, block align and bits. The byte rate is 44100 * 2 = 88200, and the widths add up to the
  // 16 bytes declared below.
  std::vector<uint8_t> fields;
  testing::PutU16(fields, 1);
  testing::PutU16(fields, 1);
  testing::PutU32(fields, 44100);
  testing::PutU32(fields, 88200);
  testing::PutU16(fields, 2);
  testing::PutU16(fields, 16);
  return {"fmt ", 16, fields};
}

// Each entry pairs a test name with a builder. The later entries start from a valid format chunk
// and spoil one chunk size or leave out the data, so the chunk walk is what has to refuse them.
const RefusedCase kRefused[] = {
    {"Mp3", [] {
       // An ID3 tag followed by an MPEG-1 layer III frame header.
       std::vector<uint8_t> bytes = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x64};
       bytes.resize(2048, 0);
       return bytes;
     }},
    {"PlainText", [] { return std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}; }},
    {"Empty", [] { return std::vector<uint8_t>{}; }},
    {"RiffWithoutFormatChunk", [] {
       std::vector<uint8_t> bytes;
       testing::PutTag(bytes, "RIFF");
       // The size of 4 covers just the WAVE tag, so the header is consistent and the file ends
       // where the first chunk should begin.
       testing::PutU32(bytes, 4);
       testing::PutTag(bytes, "WAVE");
       return bytes;
     }},
    {"ThreeHundredChannels", [] { return WithSpec(WavSpec{.channels = 300}); }},
    {"SampleRateZero", [] { return WithSpec(WavSpec{.sample_rate = 0}); }},
    {"SampleRateAbove384k", [] { return WithSpec(WavSpec{.sample_rate = 384001}); }},
    {"BitsAbove64", [] { return WithSpec(WavSpec{.bits_per_sample = 72}); }},
    {"BlockAlignZero", [] { return WithSpec(WavSpec{.block_align = 0}); }},
    // 52 bytes on which libsndfile never returns: a LIST chunk claiming nearly 4 GiB.
    {"ListChunkPastTheEnd",
     [] { return WavOfChunks({MonoFormat(), {"LIST", 0xFFFF0000, {0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0xFF, 0xFF, 0xFF}}}); }},
    // A LIST chunk that fits, but whose sub-chunk size makes libsndfile's count wrap around.
    {"ListWithAnUnnamedSubChunk",
     [] {
       return WavOfChunks({MonoFormat(), {"LIST", 16, {0, 'R', 'F', 'O', 0xF8, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
                           {"data", 4, {0, 0, 0, 0}}});
     }},
    {"ListSubChunkPastTheList",
     [] {
       // The list's 12 bytes are used up by INFO, ISFT and the sub-chunk size, leaving none of the
       // 100 bytes that size claims. The LIST chunk itself fits the file.
       return WavOfChunks({MonoFormat(), {"LIST", 12, {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 100, 0, 0, 0}},
                           {"data", 4, {0, 0, 0, 0}}});
     }},
    {"ChunkAfterTheDataPastTheEnd",
     [] { return WavOfChunks({MonoFormat(), {"data", 4, {0, 0, 0, 0}}, {"LIST", 100, {'I', 'N', 'F', 'O'}}}); }},
    {"FormatChunkPastTheEnd", [] { return WavOfChunks({{"fmt ", 0xFFFFFFF0, MonoFormat().bytes}}); }},
    {"NoDataChunk", [] { return WavOfChunks({MonoFormat()}); }},
};

class AudioFileRefusedTest : public AudioFileTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(AudioFileRefusedTest, FailsWithFileOpenError) {
  const std::string path = WriteBytes("refused.bin", GetParam().bytes());
  auto file = AudioFile::Open(path);
  // This must be an ASSERT: calling error() on an expected that holds a value is undefined, so the
  // test has to stop here.
  ASSERT_FALSE(file.has_value());
  EXPECT_EQ(file.error(), TonvecErrorCode::FileOpenError);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to open audio file '" + path + "'"});
  // The success message must not be logged before the file has been fully accepted.
  EXPECT_TRUE(LogCapture::Instance().Texts(LogLevel::INFO).empty());
}

INSTANTIATE_TEST_SUITE_P(Files, AudioFileRefusedTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioFileTest, RefusesMissingPathAndDirectory) {
  for (const std::string& path : {(dir_ / "missing.wav").string(), dir_.path().string()}) {
    // Both paths run within one test, so without this the second pass would see the first one's
    // error as well.
    LogCapture::Instance().Clear();
    auto file = AudioFile::Open(path);
    ASSERT_FALSE(file.has_value()) << path;
    EXPECT_EQ(file.error(), TonvecErrorCode::FileOpenError);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Failed to open audio file '" + path + "'"});
  }
}

// The LIST size of 13 counts INFO, the sub-chunk header and the single byte 'x'. The fourteenth
// byte is padding to an even offset and is left out of the size, so a reader that does not skip it
// would look for the data chunk one byte too early.
TEST_F(AudioFileTest, ChunksAroundTheDataThatFitAreTaken) {
  // An odd LIST chunk with its pad byte, the data, and a chunk after the data.
  auto file = AudioFile::Open(WriteBytes(
      "chunks.wav",
      WavOfChunks({MonoFormat(), {"LIST", 13, {'I', 'N', 'F', 'O', 'I', 'S', 'F', 'T', 1, 0, 0, 0, 'x', 0}},
                   {"data", 4, {0, 64, 0, 192}}, {"id3 ", 2, {1, 2}}})));
  ASSERT_TRUE(file.has_value());
  // The data is little-endian: bytes 0, 64 are 0x4000, or 16384 / 32768 = 0.5, and bytes 0, 192
  // are 0xC000, or -0.5.
  EXPECT_EQ(file->ReadFrames(2), (std::vector<float>{0.5f, -0.5f}));
}

TEST_F(AudioFileTest, TruncatedFileReadsTheFramesPresent) {
  WavSpec spec;
  spec.data_size_field = 2 * 1000;  // the header promises 1000 frames
  // Only 600 frames of two bytes follow, 1200 bytes where the header declares 2000. Unlike a
  // damaged chunk elsewhere, a data chunk that runs past the end is accepted.
  const std::vector<uint8_t> data = EncodeSamples(spec, Ramp(600));
  auto file = AudioFile::Open(WriteBytes("truncated.wav", BuildWav(spec, data)));
  ASSERT_TRUE(file.has_value());

  // libsndfile reports the frames actually present; a read of the promised count stops there.
  EXPECT_EQ(file->GetInfo().num_frames, 600u);
  const std::vector<float> samples = file->ReadFrames(1000);
  EXPECT_EQ(samples.size(), 600u);
  EXPECT_TRUE(file->IsEnd());
}

TEST_F(AudioFileTest, HugeFrameCountInHeaderDoesNotDriveAllocation) {
  WavSpec spec{.format_tag = 3, .channels = 2, .bits_per_sample = 32};
  spec.data_size_field = 0xFFFFFFF0;  // about 536 million frames claimed, 100 present
  // The 200 values are 100 stereo frames, each of 8 bytes.
  auto file = AudioFile::Open(WriteBytes("huge.wav", BuildWav(spec, EncodeSamples(spec, std::vector<double>(200, 0.5)))));
  ASSERT_TRUE(file.has_value());

  // Even a request far beyond what a vector could hold returns only what is there.
  EXPECT_EQ(file->ReadFrames(std::numeric_limits<uint64_t>::max()).size(), 100u);
  EXPECT_TRUE(file->IsEnd());
}

TEST_F(AudioFileTest, DefaultConstructedFileIsEmpty) {
  AudioFile file;
  const AudioFileInfo info = file.GetInfo();
  // A single sum checks the four fields together, which are all expected to be zero.
  EXPECT_EQ(info.channels + info.sample_rate + info.bits_per_sample + info.num_frames, 0u);
  EXPECT_TRUE(file.ReadFrames(0).empty());
  EXPECT_FALSE(file.IsEnd());
  // With no file behind it, the object behaves like one with zero frames: asking for 10 comes up
  // short and sets the flag, while the zero-frame request above did not.
  EXPECT_TRUE(file.ReadFrames(10).empty());
  EXPECT_TRUE(file.IsEnd());
}

TEST_F(AudioFileTest, MovedFileKeepsReading) {
  auto opened = AudioFile::Open(Write("mono.wav", WavSpec{}, Ramp(100)));
  ASSERT_TRUE(opened.has_value());
  // Moves the file out of the expected, so the info and the read below must work from the new
  // object alone.
  AudioFile file = std::move(*opened);
  EXPECT_EQ(file.GetInfo().num_frames, 100u);
  EXPECT_EQ(file.ReadFrames(100).size(), 100u);
}

}  // namespace
}  // namespace tonvec::io
