/*
 * Checks loading, describing and running ONNX models through ONNXModel, with small models whose
 * outputs can be worked out by hand. Loading and running return an expected-like result, and the
 * reason for a failure is read from the log through LogCapture. That capture is shared by the
 * process, so the fixture empties it before each test, and some tests empty it again halfway.
 * Several tests also depend on process state such as environment variables, the CPU affinity mask
 * and the number of threads.
 */
#include "tonvec/ort/onnx_model.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>

#include "tonvec/tests/log_capture.h"

// ONNX Runtime keeps a small allocation of its own after its environment is released (a
// bare CreateEnv/ReleaseEnv pair shows it); the library is stripped, so the leak report
// has only its frames. Read by LeakSanitizer in sanitizer builds, ignored otherwise.
extern "C" const char* __lsan_default_suppressions() { return "leak:libonnxruntime.so\n"; }

namespace tonvec::ort {
namespace {

using logfault::LogLevel;
using testing::LogCapture;

// Written at build time by make_test_models.py.
std::string ModelPath(const std::string& name) { return std::string(TONVEC_TEST_MODEL_DIR) + "/" + name + ".onnx"; }

// Stream buffer iterators copy the bytes as they are, whitespace included. A file that cannot be
// opened gives an empty vector, not an error.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ONNXModelTest : public ::testing::Test {
 protected:
  void SetUp() override { LogCapture::Instance().Clear(); }
  static std::vector<std::string> Texts(LogLevel level) { return LogCapture::Instance().Texts(level); }

  // Loads with one thread and drops the messages of loading, so that a test sees only what its own
  // runs log. A failed load is recorded as a test failure and yields a default model, whose runs
  // return an error, instead of dereferencing an empty result.
  static ONNXModel Load(const std::string& name) {
    auto model = ONNXModel::FromPath(ModelPath(name), 1);
    EXPECT_TRUE(model.has_value()) << name;
    LogCapture::Instance().Clear();
    return model ? std::move(*model) : ONNXModel();
  }
};

TEST_F(ONNXModelTest, DescribesAndRunsTheEmbeddingModel) {
  auto model = ONNXModel::FromPath(ModelPath("embedding"), 0);
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(Texts(LogLevel::INFO), std::vector<std::string>{"Loaded ONNX model '" + ModelPath("embedding") + "'."});

  ASSERT_EQ(model->InputNodes().size(), 1u);
  const ONNXNodeInfo& input = model->InputNodes()[0];
  EXPECT_EQ(input.name, "input");
  EXPECT_EQ(input.shape, (std::vector<int64_t>{1, 1, 96, 64}));
  // The product of the dimensions, 1 * 1 * 96 * 64.
  EXPECT_EQ(input.num_elements, 6144u);
  EXPECT_FALSE(input.is_float16);
  ASSERT_EQ(model->OutputNodes().size(), 1u);
  EXPECT_EQ(model->OutputNodes()[0].shape, (std::vector<int64_t>{1, 128}));

  std::vector<float> example(6144);
  for (std::size_t i = 0; i < example.size(); ++i) {
    // The values cycle through -0.5 to 1.0 with period 7. As 7 does not divide 128, inputs 128
    // apart differ, and mixing up elements would change the sums below.
    example[i] = static_cast<float>(i % 7) * 0.25f - 0.5f;
  }
  std::vector<Tensor> inputs = {Tensor(example, {1, 1, 96, 64})};
  LogCapture::Instance().Clear();
  auto outputs = model->Run(inputs);
  ASSERT_TRUE(outputs.has_value());
  ASSERT_EQ(outputs->size(), 1u);
  const Tensor& embedding = (*outputs)[0];
  EXPECT_EQ(embedding.shape, (std::vector<int64_t>{1, 128}));
  ASSERT_EQ(embedding.NumElements(), 128u);
  for (std::size_t j = 0; j < 128; ++j) {
    float expected = 0.0f;
    // Output j of this model is the sum of the inputs j, j + 128, j + 256 and so on, 6144 / 128 =
    // 48 terms each.
    for (std::size_t i = j; i < example.size(); i += 128) {
      expected += example[i];
    }
    ASSERT_NEAR(embedding.data[j], expected, 1e-4f) << j;
  }
  // A run with matching inputs logs nothing at any level.
  EXPECT_TRUE(LogCapture::Instance().Lines().empty());
}

TEST_F(ONNXModelTest, LoadsFromBytes) {
  auto model = ONNXModel::FromBytes(ReadBytes(ModelPath("two_outputs")), 2);
  ASSERT_TRUE(model.has_value());
  EXPECT_EQ(Texts(LogLevel::INFO), std::vector<std::string>{"Loaded ONNX model from bytes."});
  EXPECT_EQ(model->OutputNodes().size(), 2u);
}

// The runtime's usage telemetry stays off: it would keep a device id under the user's cache
// folder and send events off the machine.
TEST_F(ONNXModelTest, LoadingLeavesNothingInTheUsersCache) {
  // The process id keeps test processes that run side by side out of each other's folders.
  const std::filesystem::path home = std::filesystem::temp_directory_path() /
                                     ("tonvec-home-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  // With HOME pointing to an empty folder and XDG_CACHE_HOME unset, a cache would appear as .cache
  // in that folder. ORT_DISABLE_TELEMETRY is removed as well, so that turning telemetry off is
  // left to the library and not to the caller's environment.
  setenv("HOME", home.c_str(), 1);
  unsetenv("XDG_CACHE_HOME");
  unsetenv("ORT_DISABLE_TELEMETRY");
  ASSERT_TRUE(ONNXModel::FromPath(ModelPath("two_outputs"), 1).has_value());
  EXPECT_FALSE(std::filesystem::exists(home / ".cache"));
  std::filesystem::remove_all(home);
}

TEST_F(ONNXModelTest, NegativeThreadCountIsRefusedBeforeLoading) {
  const auto from_path = ONNXModel::FromPath(ModelPath("embedding"), -1);
  // Empty bytes are no model either, so getting InvalidThreadCount rather than ModelLoadError
  // shows that the count is checked first.
  const auto from_bytes = ONNXModel::FromBytes({}, -1);
  for (const auto* model : {&from_path, &from_bytes}) {
    ASSERT_FALSE(model->has_value());
    EXPECT_EQ(model->error(), TonvecErrorCode::InvalidThreadCount);
  }
  EXPECT_EQ(Texts(LogLevel::ERROR), (std::vector<std::string>{"Expected num_threads >= 0, but got -1.",
                                                               "Expected num_threads >= 0, but got -1."}));
}

TEST_F(ONNXModelTest, UnloadableModelsGiveModelLoadError) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("tonvec-unloadable-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string empty = (folder / "empty.onnx").string();
  std::ofstream(empty).close();
  const std::vector<uint8_t> garbage = {'n', 'o', 't', ' ', 'o', 'n', 'n', 'x'};
  // Five ways to fail: no file, an empty file, a folder, bytes that are no model, and a model with
  // an output that is not a tensor. The order matters, since the errors below are matched to the
  // loads by position.
  auto missing = ONNXModel::FromPath(ModelPath("missing"), 0);
  auto empty_file = ONNXModel::FromPath(empty, 0);
  auto a_folder = ONNXModel::FromPath(folder.string(), 0);
  auto corrupt = ONNXModel::FromBytes(garbage, 0);
  auto sequence = ONNXModel::FromPath(ModelPath("sequence_output"), 0);
  // The folder can go as soon as the loads have returned; it has to exist until then, or the
  // second and third case would turn into missing files.
  std::filesystem::remove_all(folder);
  for (const auto* model : {&missing, &empty_file, &a_folder, &corrupt, &sequence}) {
    ASSERT_FALSE(model->has_value());
    EXPECT_EQ(model->error(), TonvecErrorCode::ModelLoadError);
  }
  const std::vector<std::string> errors = Texts(LogLevel::ERROR);
  // Exactly one error for each load, so a failure is not reported twice on its way up.
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_NE(errors[0].find("missing.onnx"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find(empty), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find(folder.string()), std::string::npos) << errors[2];
  EXPECT_EQ(errors[4], "Node 'y' is not a tensor.");
  // The model with the sequence output must not be announced as loaded before its nodes have been
  // described.
  EXPECT_TRUE(Texts(LogLevel::INFO).empty());
}

TEST_F(ONNXModelTest, FindsWeightsKeptBesideTheModel) {
  // The weights are in a separate file that the runtime looks up relative to the model's folder,
  // so this model is loaded by path and not from bytes.
  auto model = ONNXModel::FromPath(ModelPath("external_weights"), 1);
  ASSERT_TRUE(model.has_value());
  std::vector<Tensor> inputs = {Tensor({1, 2, 3}, {3})};
  auto outputs = model->Run(inputs);
  ASSERT_TRUE(outputs.has_value());
  EXPECT_EQ((*outputs)[0].data, (std::vector<float>{11, 22, 33}));
}

// Linux lists each thread of the process as one entry of this folder, which also counts threads
// started inside the runtime.
int ThreadCount() {
  return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                        std::filesystem::directory_iterator()));
}

// The CPUs of the process's affinity mask, each with the list of its core's siblings.
std::vector<std::pair<int, std::string>> MaskCpus() {
  cpu_set_t mask;
  sched_getaffinity(0, sizeof mask, &mask);
  std::vector<std::pair<int, std::string>> cpus;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &mask)) continue;
    // CPUs of one core show the same text here, for example "0,4" for both 0 and 4, so the string
    // serves as the core's name. If the file cannot be read the string is empty, and all such CPUs
    // count as one core.
    std::ifstream file("/sys/devices/system/cpu/cpu" + std::to_string(cpu) + "/topology/thread_siblings_list");
    std::string siblings;
    std::getline(file, siblings);
    cpus.emplace_back(cpu, siblings);
  }
  return cpus;
}

// The process's affinity mask for one scope, restored after it.
class AffinityMask {
 public:
  // A pid of 0 means the calling thread. Threads started later inherit its mask, so a pool made
  // within the scope runs under the restriction.
  AffinityMask() { sched_getaffinity(0, sizeof original_, &original_); }
  ~AffinityMask() { sched_setaffinity(0, sizeof original_, &original_); }
  // One CPU of each of `cores` cores, and with `sibling` a second CPU of the first core;
  // false when the mask has no such CPUs.
  bool Restrict(int cores, bool sibling) {
    // Read before anything is changed, so the choice is made among the CPUs of the mask in force
    // at the call.
    const auto all = MaskCpus();
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    std::vector<std::string> taken;
    for (const auto& [cpu, siblings] : all) {
      // The first CPU met of each new core is taken until there are enough cores. With CPUs 0 to 3
      // and the siblings "0,2" and "1,3", two cores give CPUs 0 and 1; one core with a sibling
      // gives 0 and then 2.
      const bool new_core = std::find(taken.begin(), taken.end(), siblings) == taken.end();
      if (new_core && static_cast<int>(taken.size()) < cores) {
        taken.push_back(siblings);
        CPU_SET(cpu, &cpus);
      }
    }
    if (sibling) {
      const auto second = std::find_if(all.begin(), all.end(), [&](const auto& entry) {
        return !taken.empty() && entry.second == taken.front() && !CPU_ISSET(entry.first, &cpus);
      });
      // Leaves before the mask is touched, so a refused request changes nothing.
      if (second == all.end()) return false;
      CPU_SET(second->first, &cpus);
    }
    // The count is tested first, and the && keeps the mask as it was when there are too few cores.
    return static_cast<int>(taken.size()) == cores && sched_setaffinity(0, sizeof cpus, &cpus) == 0;
  }

 private:
  cpu_set_t original_{};
};

// The runtime's own choice ignores the affinity mask (and on some virtual machines sees a
// single core): a count of 0 gives the pool one thread per core of the mask, the caller's
// thread being one of them. A count that is set stays as set.
TEST_F(ONNXModelTest, ThreadCountZeroUsesTheCoresOfTheAffinityMask) {
  struct Case {
    int cores;
    bool sibling;  // and a second CPU of the first core
    int32_t num_threads;
    // The size of the pool less one, because the caller's thread does a share of the work.
    int new_threads;
  };
  const ONNXModel first = Load("embedding");  // the runtime's environment and its own threads exist
  // The fourth case has two CPUs but a single core and so expects no new thread; the last sets 3
  // threads on one core and expects 2 new ones, the mask notwithstanding.
  for (const Case& c : {Case{1, false, 0, 0}, Case{2, false, 0, 1}, Case{3, false, 0, 2}, Case{1, true, 0, 0},
                        Case{1, false, 3, 2}}) {
    SCOPED_TRACE(::testing::Message() << c.cores << " cores" << (c.sibling ? " and a sibling" : "")
                                      << ", num_threads " << c.num_threads);
    // Declared inside the loop so that the original mask is back before the next case; otherwise
    // Restrict would choose from the narrowed one.
    AffinityMask mask;
    if (!mask.Restrict(c.cores, c.sibling)) {
      std::cout << (c.sibling ? "Skipped: no core has two of the process's CPUs.\n"
                              : "Skipped: the process's CPUs are on fewer cores.\n");
      continue;
    }
    // Taken right before loading, and compared while model is still alive, so the difference is
    // the threads of this session alone.
    const int before = ThreadCount();
    auto model = ONNXModel::FromPath(ModelPath("embedding"), c.num_threads);
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(ThreadCount() - before, c.new_threads);
  }
}

TEST_F(ONNXModelTest, ReturnsOutputsInModelOrder) {
  ONNXModel model = Load("two_outputs");
  std::vector<Tensor> inputs = {Tensor({1, 2, 3, 4, 5, 6}, {2, 3})};
  auto outputs = model.Run(inputs);
  ASSERT_TRUE(outputs.has_value());
  ASSERT_EQ(outputs->size(), 2u);
  // The first output doubles the input and the second negates it, so swapped outputs could not
  // pass.
  EXPECT_EQ((*outputs)[0].data, (std::vector<float>{2, 4, 6, 8, 10, 12}));
  EXPECT_EQ((*outputs)[1].data, (std::vector<float>{-1, -2, -3, -4, -5, -6}));
  EXPECT_EQ((*outputs)[1].shape, (std::vector<int64_t>{2, 3}));
}

TEST_F(ONNXModelTest, ReadsCustomMetadata) {
  const ONNXModel model = Load("metadata");
  EXPECT_EQ(model.Metadata(), (ONNXModelMetadata{{"a", "1"}, {"b", "2"}}));
}

TEST_F(ONNXModelTest, DynamicDimensionIsReportedOnEveryRun) {
  ONNXModel model = Load("dynamic");
  ASSERT_EQ(model.InputNodes().size(), 1u);
  EXPECT_EQ(model.InputNodes()[0].shape, (std::vector<int64_t>{-1, 4}));
  // With an unknown dimension there is no element count, and the largest uint64_t stands in its
  // place.
  EXPECT_EQ(model.InputNodes()[0].num_elements, std::numeric_limits<uint64_t>::max());

  std::vector<Tensor> inputs = {Tensor({1, 2, 3, 4, 5, 6, 7, 8}, {2, 4})};
  for (int run = 0; run < 2; ++run) {
    auto outputs = model.Run(inputs);
    ASSERT_TRUE(outputs.has_value());
    EXPECT_EQ((*outputs)[0].data, (std::vector<float>{1, 4, 9, 16, 25, 36, 49, 64}));
  }
  // The shapes are compared literally, so -1 does not match 2 and each of the two runs logs an
  // error. The mismatch is only logged: the run goes on and returns the squares.
  EXPECT_EQ(Texts(LogLevel::ERROR), std::vector<std::string>(2, "Input node 0: expected the tensor shape [-1, 4], but got [2, 4]."));
}

TEST_F(ONNXModelTest, WrongShapeIsLoggedAndTheRuntimeFailureReturned) {
  ONNXModel model = Load("embedding");
  std::vector<Tensor> inputs = {Tensor(std::vector<float>(6144, 0.0f), {1, 96, 64})};
  auto outputs = model.Run(inputs);
  ASSERT_FALSE(outputs.has_value());
  EXPECT_EQ(outputs.error(), TonvecErrorCode::ModelRunError);
  const std::vector<std::string> errors = Texts(LogLevel::ERROR);
  // Two errors: first the shape check, which does not stop the run, then the runtime's own
  // refusal, which makes Run return ModelRunError.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Input node 0: expected the tensor shape [1, 1, 96, 64], but got [1, 96, 64].");

  // The model stays usable.
  std::vector<Tensor> good = {Tensor(std::vector<float>(6144, 1.0f), {1, 1, 96, 64})};
  EXPECT_TRUE(model.Run(good).has_value());
}

TEST_F(ONNXModelTest, WrongInputCountsAreLoggedAndNeverOverrunTheNames) {
  ONNXModel model = Load("embedding");
  std::vector<Tensor> none;
  auto outputs = model.Run(none);
  ASSERT_FALSE(outputs.has_value());
  EXPECT_EQ(outputs.error(), TonvecErrorCode::ModelRunError);
  // Only the first message is fixed here; more errors may follow when the runtime refuses the run.
  EXPECT_EQ(Texts(LogLevel::ERROR).front(), "Expected the number of inputs 1, but got 0.");

  LogCapture::Instance().Clear();
  std::vector<Tensor> extra = {Tensor(std::vector<float>(6144, 1.0f), {1, 1, 96, 64}), Tensor(std::vector<float>{1.0f}, {1})};
  // The surplus tensor is reported and left out, and the run succeeds on the first. Passing on a
  // count of 2 would make the runtime read a second name from a list of one.
  auto run = model.Run(extra);
  EXPECT_EQ(Texts(LogLevel::ERROR).front(), "Expected the number of inputs 1, but got 2.");
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->size(), 1u);
}

TEST_F(ONNXModelTest, DataLengthThatDoesNotMatchTheShapeIsAnError) {
  ONNXModel model = Load("embedding");
  // The shape asks for 6144 values but the tensor holds 100. The shape itself matches the model,
  // so only a comparison with the data length can keep the runtime from reading past the end.
  std::vector<Tensor> inputs = {Tensor(std::vector<float>(100, 0.0f), {1, 1, 96, 64})};
  auto outputs = model.Run(inputs);
  ASSERT_FALSE(outputs.has_value());
  EXPECT_EQ(outputs.error(), TonvecErrorCode::ModelRunError);
}

TEST_F(ONNXModelTest, OutputOfAnotherElementTypeIsRefusedBeforeCopying) {
  ONNXModel model = Load("int_output");
  std::vector<Tensor> inputs = {Tensor({1.5f, 2.0f, -3.0f}, {3})};
  auto outputs = model.Run(inputs);
  ASSERT_FALSE(outputs.has_value());
  EXPECT_EQ(outputs.error(), TonvecErrorCode::ModelRunError);
  // The type has to be checked before the output is read, since copying elements of another type
  // as floats would give meaningless values.
  EXPECT_EQ(Texts(LogLevel::ERROR), std::vector<std::string>{"Output node 0: expected element type float, but got type 7."});
}

TEST_F(ONNXModelTest, RunsFloat16Models) {
  ONNXModel model = Load("float16");
  ASSERT_EQ(model.InputNodes().size(), 1u);
  EXPECT_TRUE(model.InputNodes()[0].is_float16);

  std::vector<TensorFloat16> inputs = {TensorFloat16(std::vector<float>{1.0f, 0.5f, -2.0f, 40000.0f}, {4})};
  auto outputs = model.Run(inputs);
  ASSERT_TRUE(outputs.has_value());
  ASSERT_EQ(outputs->size(), 1u);
  // 40000 fits in a float16, whose largest finite value is 65504, but doubled it does not and
  // becomes infinity. The other values are exact in float16, so equality holds.
  EXPECT_EQ((*outputs)[0].data, (std::vector<float>{2.0f, 1.0f, -4.0f, std::numeric_limits<float>::infinity()}));

  // Float tensors on a float16 model: the runtime refuses the element type.
  std::vector<Tensor> floats = {Tensor({1, 2, 3, 4}, {4})};
  EXPECT_EQ(model.Run(floats).error(), TonvecErrorCode::ModelRunError);
}

TEST_F(ONNXModelTest, DefaultAndMovedFromModelsFailToRun) {
  ONNXModel empty;
  std::vector<Tensor> inputs = {Tensor({1, 2}, {2})};
  auto outputs = empty.Run(inputs);
  ASSERT_FALSE(outputs.has_value());
  EXPECT_EQ(outputs.error(), TonvecErrorCode::ModelRunError);
  EXPECT_EQ(Texts(LogLevel::ERROR), std::vector<std::string>{"No ONNX model is loaded."});

  ONNXModel model = Load("metadata");
  // The session goes over to moved, which runs as before, while model behaves like a default one:
  // Run returns an error and does not touch a released session.
  ONNXModel moved = std::move(model);
  EXPECT_TRUE(moved.Run(inputs).has_value());
  EXPECT_FALSE(model.Run(inputs).has_value());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
}

TEST_F(ONNXModelTest, NodeNamesPointIntoTheRecords) {
  const std::vector<ONNXNodeInfo> nodes = {{"first", {1}, 1, false}, {"second", {2}, 2, true}};
  const std::vector<const char*> names = ONNXModel::GetNodeNames(nodes);
  ASSERT_EQ(names.size(), 2u);
  // Compares the addresses, not the text: the names are borrowed from the records, so they stay
  // valid only while nodes lives and is not changed.
  EXPECT_EQ(names[0], nodes[0].name.c_str());
  EXPECT_STREQ(names[1], "second");
}

TEST_F(ONNXModelTest, DescribesASessionMadeWithTheRuntimeBinding) {
  // As the library's own environments: no telemetry of the runtime's into the user's cache.
  setenv("ORT_DISABLE_TELEMETRY", "1", 1);
  // The variable above must be set before this environment is created. Declaring env ahead of
  // session also makes sure that the session is destroyed first.
  Ort::Env env(ORT_LOGGING_LEVEL_WARNING, "tonvec-test");
  Ort::Session session(env, ModelPath("metadata").c_str(), Ort::SessionOptions());
  // The Retrieve functions take any session, so they can be tested without an ONNXModel around it.
  auto inputs = ONNXModel::RetrieveInputNodes(session);
  auto outputs = ONNXModel::RetrieveOutputNodes(session);
  auto metadata = ONNXModel::RetrieveMetadata(session);
  ASSERT_TRUE(inputs.has_value() && outputs.has_value() && metadata.has_value());
  EXPECT_EQ((*inputs)[0].name, "x");
  EXPECT_EQ((*outputs)[0].name, "y");
  EXPECT_EQ(metadata->size(), 2u);
}

// The runtime answers with a null table when it does not offer the API version asked for, so this
// fails early if too old a library is loaded.
TEST(RuntimeApiTest, VersionSixteenTableIsAvailable) { EXPECT_NE(RuntimeApi(), nullptr); }

}  // namespace
}  // namespace tonvec::ort
