/*
 * Loads ONNX models through ONNX Runtime's C interface, describes their nodes and metadata, and
 * runs them on float or float16 tensors. FromPath and FromBytes differ in the callback that makes
 * the session; LoadModel does the rest and fills a LoadedModel, which becomes the model's Impl.
 * Run wraps the caller's tensors as runtime values without copying them, executes the session and
 * copies each output into a float Tensor. Helpers return an error as text, and the function that
 * ends the chain logs it and turns it into a TonvecErrorCode. Runtime objects sit in owning
 * handles, so early returns release them.
 */
#include "tonvec/ort/onnx_model.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <onnxruntime_session_options_config_keys.h>

#include "tonvec/io/regular_file.h"
#include "tonvec/logfault/logfault.h"

namespace tonvec::ort {
namespace {

// Only the version-16 subset of the runtime's interface is used, whatever the headers offer.
constexpr uint32_t kRuntimeApiVersion = 16;

// GetApi gives null when the linked runtime does not know the version asked for. LoadModel and
// ReadFromSession test for that before anything they call reaches Api().
const OrtApi* LoadRuntimeApi() {
  const OrtApiBase* base = OrtGetApiBase();
  return base != nullptr ? base->GetApi(kRuntimeApiVersion) : nullptr;
}

const OrtApi* const runtime_api = LoadRuntimeApi();

// Dereferences without a test, so a caller must come after a null check of runtime_api or already
// hold an object that the runtime made.
const OrtApi& Api() { return *runtime_api; }

// Owning handles, each released with its own runtime call.
template <typename T>
struct Releaser;
// unique_ptr skips its deleter for null, so an empty handle never reaches Api(), even when the
// runtime offers no interface.
#define TONVEC_ORT_RELEASER(Name) \
  template <> \
  struct Releaser<Ort##Name> { \
    void operator()(Ort##Name* handle) const { Api().Release##Name(handle); } \
  };
TONVEC_ORT_RELEASER(Env)
TONVEC_ORT_RELEASER(Session)
TONVEC_ORT_RELEASER(MemoryInfo)
TONVEC_ORT_RELEASER(RunOptions)
TONVEC_ORT_RELEASER(SessionOptions)
TONVEC_ORT_RELEASER(TypeInfo)
TONVEC_ORT_RELEASER(TensorTypeAndShapeInfo)
TONVEC_ORT_RELEASER(Value)
TONVEC_ORT_RELEASER(ModelMetadata)
#undef TONVEC_ORT_RELEASER

template <typename T>
using Handle = std::unique_ptr<T, Releaser<T>>;

// A failed runtime call: its message, logged by whoever turns it into an error code.
using Status = tl::expected<void, std::string>;

// Takes ownership of the status. Null means success; otherwise the message is copied before
// ReleaseStatus frees the text it points to.
Status Check(OrtStatus* status) {
  if (status == nullptr) {
    return {};
  }
  std::string message = Api().GetErrorMessage(status);
  Api().ReleaseStatus(status);
  return tl::unexpected(std::move(message));
}

// Memory that the runtime allocated through its default allocator, freed through it.
struct AllocatorFree {
  // Must be the allocator that handed out the memory. A failed free is dropped, since a deleter
  // has no way to report it.
  OrtAllocator* allocator;
  void operator()(void* memory) const { static_cast<void>(Check(Api().AllocatorFree(allocator, memory))); }
};
using AllocatorString = std::unique_ptr<char, AllocatorFree>;

// The three queries that differ between inputs and outputs.
struct NodeQueries {
  // Pointers to members of the OrtApi function table, applied as (api.*queries.count)(...), which
  // lets ReadNodes serve both directions with one loop.
  decltype(&OrtApi::SessionGetInputCount) count;
  decltype(&OrtApi::SessionGetInputName) name;
  decltype(&OrtApi::SessionGetInputTypeInfo) type_info;
};
constexpr NodeQueries kInputQueries{&OrtApi::SessionGetInputCount, &OrtApi::SessionGetInputName,
                                    &OrtApi::SessionGetInputTypeInfo};
constexpr NodeQueries kOutputQueries{&OrtApi::SessionGetOutputCount, &OrtApi::SessionGetOutputName,
                                     &OrtApi::SessionGetOutputTypeInfo};

// What a tensor's type-and-shape information says.
struct TensorDescription {
  // A negative entry marks a dynamic dimension; no entries at all mean a scalar.
  std::vector<int64_t> shape;
  ONNXTensorElementDataType element_type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
  std::optional<std::size_t> element_count;  // absent when a dimension is dynamic
};

// Each query runs only while the status is good, so the first failure is the one returned. For a
// shape of [2, 384] the element count becomes 768 and for a scalar 1; for [-1, 384] the shape is
// kept and the count stays absent.
tl::expected<TensorDescription, std::string> Describe(const OrtTensorTypeAndShapeInfo* info) {
  const OrtApi& api = Api();
  TensorDescription description;
  std::size_t dimensions = 0;
  Status status = Check(api.GetDimensionsCount(info, &dimensions));
  if (status) {
    description.shape.resize(dimensions);
    status = Check(api.GetDimensions(info, description.shape.data(), dimensions));
  }
  if (status) {
    status = Check(api.GetTensorElementType(info, &description.element_type));
  }
  // The runtime refuses to count the elements of a shape with a dynamic dimension (an
  // integer overflow error); asking would make every such model unloadable.
  if (status && std::none_of(description.shape.begin(), description.shape.end(), [](int64_t d) { return d < 0; })) {
    std::size_t count = 0;
    status = Check(api.GetTensorShapeElementCount(info, &count));
    description.element_count = count;
  }
  if (!status) {
    return tl::unexpected(status.error());
  }
  return description;
}

// Keeps the runtime's index order, which Run relies on to pair tensors with names. One failing
// query, or one node that is not a tensor, discards the whole list, so a model with a sequence or
// map among its inputs or outputs does not load.
tl::expected<std::vector<ONNXNodeInfo>, std::string> ReadNodes(const OrtSession* session, const NodeQueries& queries) {
  const OrtApi& api = Api();
  OrtAllocator* allocator = nullptr;
  std::size_t count = 0;
  if (auto status = Check(api.GetAllocatorWithDefaultOptions(&allocator)); !status) {
    return tl::unexpected(status.error());
  }
  if (auto status = Check((api.*queries.count)(session, &count)); !status) {
    return tl::unexpected(status.error());
  }
  std::vector<ONNXNodeInfo> nodes;
  nodes.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    ONNXNodeInfo node;
    char* raw_name = nullptr;
    const Status name_status = Check((api.*queries.name)(session, index, allocator, &raw_name));
    // Owned before the status is looked at, so the name is freed on either outcome.
    const AllocatorString name(raw_name, AllocatorFree{allocator});
    if (!name_status) {
      return tl::unexpected(name_status.error());
    }
    // Copies the text, because the runtime's buffer is freed at the end of this iteration.
    node.name = name.get();

    OrtTypeInfo* raw_type_info = nullptr;
    if (auto status = Check((api.*queries.type_info)(session, index, &raw_type_info)); !status) {
      return tl::unexpected(status.error());
    }
    const Handle<OrtTypeInfo> type_info(raw_type_info);
    ONNXType kind = ONNX_TYPE_UNKNOWN;
    // Points into type_info and is not owned: it gets no handle, and must not be used once
    // type_info is released.
    const OrtTensorTypeAndShapeInfo* tensor_info = nullptr;
    if (auto status = Check(api.GetOnnxTypeFromTypeInfo(type_info.get(), &kind)); !status) {
      return tl::unexpected(status.error());
    }
    if (kind != ONNX_TYPE_TENSOR || !Check(api.CastTypeInfoToTensorInfo(type_info.get(), &tensor_info)) ||
        tensor_info == nullptr) {
      return tl::unexpected(fmt::format("Node '{}' is not a tensor.", node.name));
    }
    auto description = Describe(tensor_info);
    if (!description) {
      return tl::unexpected(description.error());
    }
    node.shape = std::move(description->shape);
    // A dynamic shape gets the largest uint64_t as its count. Readers of num_elements must take
    // that as unknown, not as a size to allocate.
    node.num_elements = description->element_count.value_or(std::numeric_limits<uint64_t>::max());
    node.is_float16 = description->element_type == ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16;
    nodes.push_back(std::move(node));
  }
  return nodes;
}

tl::expected<ONNXModelMetadata, std::string> ReadMetadata(const OrtSession* session) {
  const OrtApi& api = Api();
  OrtAllocator* allocator = nullptr;
  OrtModelMetadata* raw_metadata = nullptr;
  if (auto status = Check(api.GetAllocatorWithDefaultOptions(&allocator)); !status) {
    return tl::unexpected(status.error());
  }
  if (auto status = Check(api.SessionGetModelMetadata(session, &raw_metadata)); !status) {
    return tl::unexpected(status.error());
  }
  const Handle<OrtModelMetadata> metadata(raw_metadata);
  char** keys = nullptr;
  int64_t key_count = 0;
  if (auto status = Check(api.ModelMetadataGetCustomMetadataMapKeys(metadata.get(), allocator, &keys, &key_count));
      !status) {
    return tl::unexpected(status.error());
  }
  // Every key string is freed, and then the array that holds them, whatever happens.
  const AllocatorString key_array(reinterpret_cast<char*>(keys), AllocatorFree{allocator});
  // Declared after key_array and therefore destroyed before it; swapping the two declarations
  // would free the array ahead of the strings.
  std::vector<AllocatorString> key_strings;
  for (int64_t i = 0; i < key_count; ++i) {
    key_strings.emplace_back(keys[i], AllocatorFree{allocator});
  }

  ONNXModelMetadata result;
  for (const AllocatorString& key : key_strings) {
    char* raw_value = nullptr;
    const Status status = Check(api.ModelMetadataLookupCustomMetadataMap(metadata.get(), allocator, key.get(), &raw_value));
    const AllocatorString value(raw_value, AllocatorFree{allocator});
    if (!status) {
      return tl::unexpected(status.error());
    }
    // A key whose lookup gives null is kept with an empty text, since a std::string cannot be
    // built from a null pointer.
    result.insert_or_assign(key.get(), value ? value.get() : "");
  }
  return result;
}

// Element type and conversion of each tensor kind that Run takes.
template <typename TensorType>
struct TensorTraits;
template <>
struct TensorTraits<Tensor> {
  // Used both to label the inputs and to check the outputs, so a model run with float tensors must
  // also give float outputs. The float16 traits work the same way.
  static constexpr ONNXTensorElementDataType kElementType = ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT;
  static constexpr const char* kTypeName = "float";
  // Copies, because the runtime's output value is released when Run returns.
  static std::vector<float> Read(const void* data, std::size_t count) {
    const auto* values = static_cast<const float*>(data);
    return std::vector<float>(values, values + count);
  }
};
template <>
struct TensorTraits<TensorFloat16> {
  static constexpr ONNXTensorElementDataType kElementType = ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT16;
  static constexpr const char* kTypeName = "float16";
  // Widens each 16-bit value, so Run returns the same Tensor type for both kinds of input.
  static std::vector<float> Read(const void* data, std::size_t count) {
    const auto* halves = static_cast<const uint16_t*>(data);
    std::vector<float> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
      values.push_back(HalfBitsToFloat(halves[i]));
    }
    return values;
  }
};

// The number of elements that the dimensions describe, or nothing for a negative
// dimension or an overflow.
std::optional<std::size_t> ElementCount(const std::vector<int64_t>& shape) {
  // Starting from 1 makes an empty shape, a scalar, count as one element; {2, 3, 4} gives 24.
  std::size_t product = 1;
  for (const int64_t dimension : shape) {
    if (dimension < 0) {
      return std::nullopt;
    }
    const auto extent = static_cast<std::size_t>(dimension);
    // Divides before multiplying, so the product cannot wrap. A zero extent skips the division,
    // and the product then stays 0. Order matters: with a 64-bit size_t, {2^40, 2^40, 0} gives
    // nothing, because the second step already overflows, while {0, 2^40, 2^40} gives 0.
    if (extent != 0 && product > std::numeric_limits<std::size_t>::max() / extent) {
      return std::nullopt;
    }
    product *= extent;
  }
  return product;
}

// `read` casts the raw pointer and copies `count` elements with no test of its own, so everything
// it depends on is settled first: the value is a tensor, its element type is the wanted one, its
// count agrees with its shape, and its data pointer is set unless the tensor is empty.
tl::expected<Tensor, std::string> CopyOutput(const OrtValue* value, std::size_t index, ONNXTensorElementDataType wanted,
                                            const char* wanted_name,
                                            std::vector<float> (*read)(const void*, std::size_t)) {
  const OrtApi& api = Api();
  ONNXType kind = ONNX_TYPE_UNKNOWN;
  if (auto status = Check(api.GetValueType(value, &kind)); !status) {
    return tl::unexpected(status.error());
  }
  if (kind != ONNX_TYPE_TENSOR) {
    return tl::unexpected(fmt::format("Output node {}: expected a tensor.", index));
  }
  OrtTensorTypeAndShapeInfo* raw_info = nullptr;
  if (auto status = Check(api.GetTensorTypeAndShape(value, &raw_info)); !status) {
    return tl::unexpected(status.error());
  }
  const Handle<OrtTensorTypeAndShapeInfo> info(raw_info);
  auto description = Describe(info.get());
  if (!description) {
    return tl::unexpected(description.error());
  }
  if (description->element_type != wanted) {
    return tl::unexpected(fmt::format("Output node {}: expected element type {}, but got type {}.", index, wanted_name,
                                      static_cast<int>(description->element_type)));
  }
  // The 0 for an absent count serves only the message: the first half of the test below already
  // refuses that case.
  const std::size_t count = description->element_count.value_or(0);
  if (!description->element_count || ElementCount(description->shape) != count) {
    return tl::unexpected(
        fmt::format("Output node {}: {} elements do not match the shape {}.", index, count, description->shape));
  }
  void* data = nullptr;
  // The call takes a non-const value, but the data is only read here.
  if (auto data_status = Check(api.GetTensorMutableData(const_cast<OrtValue*>(value), &data)); !data_status) {
    return tl::unexpected(data_status.error());
  }
  // An empty tensor, such as one of shape {0, 384}, may have a null pointer; `read` then copies
  // nothing.
  if (data == nullptr && count > 0) {
    return tl::unexpected(fmt::format("Output node {}: the tensor holds no data.", index));
  }
  return Tensor(read(data, count), std::move(description->shape));
}

}  // namespace

// Gives null when the runtime lacks the requested interface version, so a caller must test the
// result.
const OrtApi* RuntimeApi() { return runtime_api; }

namespace {

// The runtime's own intra-op count is its CPU library's count of physical cores, which
// ignores the process's affinity mask and, on some virtual machines, takes every processor
// for one core, so that it makes no pool at all. The same rule applied to the CPUs the process
// may run on: one thread per core among them, the kernel's siblings lists telling the cores.
int32_t UsableCoreCount() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) != 0 || CPU_COUNT(&cpus) == 0) {
    // hardware_concurrency may give 0, which must not be passed on: the runtime takes an intra-op
    // count of 0 as leave to use its own count.
    return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
  }
  // CPUs of one core read the same text, so the set holds each core once. CPUs 0 to 3 with the
  // lists "0-1", "0-1", "2-3" and "2-3" give 2; a process limited to CPUs 0 and 1 of that machine
  // gets 1.
  std::set<std::string> cores;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &cpus)) {
      continue;
    }
    std::ifstream file(fmt::format("/sys/devices/system/cpu/cpu{}/topology/thread_siblings_list", cpu));
    std::string siblings;
    if (!std::getline(file, siblings)) {
      siblings = fmt::format("cpu {} alone", cpu);  // unknown siblings: a core of its own
    }
    cores.insert(siblings);
  }
  return static_cast<int32_t>(cores.size());
}

// A model file mapped read-only with all its pages put in place by the one call: parsed from
// memory, it costs no page fault per 4 KiB as the runtime's own reading of the path does
// (on some virtual machines the faults were most of the loading time).
class MappedFile {
 public:
  static tl::expected<MappedFile, std::string> Open(const std::string& path) {
    const int fd = io::OpenRegularFile(path);
    if (fd < 0) {
      return tl::unexpected(fmt::format("Cannot open the model file '{}': {}.", path, std::strerror(errno)));
    }
    MappedFile file;
    struct stat status {};
    // mmap refuses a length of zero, so an empty file skips the mapping, leaves data_ null and
    // ends in the error below.
    if (fstat(fd, &status) == 0 && status.st_size > 0) {
      file.size_ = static_cast<std::size_t>(status.st_size);
      void* data = mmap(nullptr, file.size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
      file.data_ = data == MAP_FAILED ? nullptr : data;
    }
    // A mapping outlives its descriptor, so the descriptor is closed here whether or not mmap
    // succeeded.
    close(fd);
    if (file.data_ == nullptr) {
      return tl::unexpected(fmt::format("Cannot read the model file '{}': it holds no data.", path));
    }
    return file;
  }

  // Empties the source, so that only one object unmaps the pages. Open needs this move to hand its
  // file over inside the tl::expected.
  MappedFile(MappedFile&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  MappedFile& operator=(MappedFile&&) = delete;
  ~MappedFile() {
    if (data_ != nullptr) {
      munmap(data_, size_);
    }
  }

  const void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  MappedFile() = default;
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

// What a loaded model keeps between runs. It is a plain aggregate: LoadModel fills it member by
// member, and Impl is brace-initialised from the result.
struct LoadedModel {
  // Declared in creation order; released in reverse, the environment last.
  Handle<OrtEnv> env;
  Handle<OrtSession> session;
  Handle<OrtMemoryInfo> memory_info;
  Handle<OrtRunOptions> run_options;
  std::vector<ONNXNodeInfo> input_nodes;
  std::vector<ONNXNodeInfo> output_nodes;
  ONNXModelMetadata metadata;
};

}  // namespace

// A default-made Impl has no session; its Run then fails with ModelRunError before it makes any
// runtime call.
struct ONNXModel::Impl : LoadedModel {
  template <typename TensorType>
  tl::expected<std::vector<Tensor>, TonvecErrorCode> Run(std::vector<TensorType>& inputs) const;
};

ONNXModel::ONNXModel() : impl_(std::make_unique<Impl>()) {}
ONNXModel::~ONNXModel() = default;
// Leaves the source with a null impl_, a state that Run, InputNodes, OutputNodes and Metadata
// allow for.
ONNXModel::ONNXModel(ONNXModel&& other) noexcept = default;
ONNXModel& ONNXModel::operator=(ONNXModel&& other) noexcept = default;

namespace {

// Loading shared by FromPath and FromBytes: `create_session` makes the session from the
// file or the bytes.
template <typename CreateSession>
tl::expected<LoadedModel, TonvecErrorCode> LoadModel(int32_t num_threads, CreateSession create_session) {
  // Refused before any runtime object is made. Zero is valid and asks for one intra-op thread per
  // usable core.
  if (num_threads < 0) {
    LFLOG_ERROR << fmt::format("Expected num_threads >= 0, but got {}.", num_threads);
    return tl::unexpected(TonvecErrorCode::InvalidThreadCount);
  }
  const auto fail = [](const std::string& message) {
    LFLOG_ERROR << message;
    return tl::unexpected(TonvecErrorCode::ModelLoadError);
  };
  if (runtime_api == nullptr) {
    return fail(fmt::format("ONNX Runtime does not offer interface version {}.", kRuntimeApiVersion));
  }
  const OrtApi& api = Api();
  LoadedModel loaded;

  // The runtime's own usage telemetry would keep a device id in the user's cache and send events
  // off the machine. It reads the switch when it makes its first environment.
  static std::once_flag telemetry_off;
  // Must stay ahead of CreateEnv. The final 1 replaces a value already in the environment, and
  // call_once keeps concurrent loads from calling setenv at the same time.
  std::call_once(telemetry_off, [] { setenv("ORT_DISABLE_TELEMETRY", "1", 1); });
  OrtEnv* env = nullptr;
  // From here each step runs only while the status is good, so the first failure skips the rest
  // and its message reaches the single test after the session is made. Handles take their pointer
  // even after a failed call, where null simply leaves them empty.
  Status status = Check(api.CreateEnv(ORT_LOGGING_LEVEL_WARNING, "onnxruntime", &env));
  loaded.env.reset(env);
  if (status) {
    status = Check(api.DisableTelemetryEvents(env));
  }
  if (status) {
    status = Check(api.SetLanguageProjection(env, ORT_PROJECTION_CPLUSPLUS));
  }
  if (status) {
    OrtMemoryInfo* memory_info = nullptr;
    // Describes ordinary CPU memory; Run passes it along when it wraps the caller's vectors as
    // tensors.
    status = Check(api.CreateCpuMemoryInfo(OrtDeviceAllocator, OrtMemTypeCPU, &memory_info));
    loaded.memory_info.reset(memory_info);
  }
  if (status) {
    OrtRunOptions* run_options = nullptr;
    status = Check(api.CreateRunOptions(&run_options));
    loaded.run_options.reset(run_options);
  }
  // Needed only until the session exists, so it is kept out of LoadedModel and released when this
  // function returns.
  Handle<OrtSessionOptions> options;
  if (status) {
    OrtSessionOptions* raw_options = nullptr;
    status = Check(api.CreateSessionOptions(&raw_options));
    options.reset(raw_options);
  }
  if (status) {
    // Only the intra-op count replaces 0 with UsableCoreCount(). The inter-op setting below passes
    // the 0 on, which leaves that choice to the runtime.
    status = Check(api.SetIntraOpNumThreads(options.get(), num_threads == 0 ? UsableCoreCount() : num_threads));
  }
  if (status) {
    status = Check(api.SetInterOpNumThreads(options.get(), num_threads));
  }
  // Pool threads wait blocked for work rather than spinning: on a loaded machine, spinning
  // threads take the CPUs that the ones with work need (one example through the embedding
  // model on 6 threads of a busy 8-core machine: 28-35 ms spinning, 13 ms blocking, 22 ms on
  // one thread).
  if (status) {
    status = Check(api.AddSessionConfigEntry(options.get(), kOrtSessionOptionsConfigAllowIntraOpSpinning, "0"));
  }
  if (status) {
    OrtSession* session = nullptr;
    // Every general option must be set by now, as later changes would not reach the finished
    // session. The callback may still add its own before it creates the session.
    status = Check(create_session(api, env, options.get(), &session));
    loaded.session.reset(session);
  }
  if (!status) {
    return fail(status.error());
  }

  // Nodes and metadata are read once and stored, so Run does not ask the runtime for names each
  // time. If one of these reads fails, the finished session is dropped with `loaded`.
  auto inputs = ReadNodes(loaded.session.get(), kInputQueries);
  if (!inputs) {
    return fail(inputs.error());
  }
  auto outputs = ReadNodes(loaded.session.get(), kOutputQueries);
  if (!outputs) {
    return fail(outputs.error());
  }
  auto metadata = ReadMetadata(loaded.session.get());
  if (!metadata) {
    return fail(metadata.error());
  }
  loaded.input_nodes = std::move(*inputs);
  loaded.output_nodes = std::move(*outputs);
  loaded.metadata = std::move(*metadata);
  return loaded;
}

}  // namespace

// The file is opened inside the callback, after the thread count is checked and the options are
// built, so a negative num_threads gives InvalidThreadCount even when the path does not exist.
tl::expected<ONNXModel, TonvecErrorCode> ONNXModel::FromPath(const std::string& path, int32_t num_threads) {
  auto impl = LoadModel(num_threads, [&path](const OrtApi& api, OrtEnv* env, OrtSessionOptions* options,
                                             OrtSession** session) -> OrtStatus* {
    auto file = MappedFile::Open(path);
    if (!file) {
      // The callback has to answer with an OrtStatus, so the text is wrapped in one; Check in
      // LoadModel unwraps and releases it, and the caller gets ModelLoadError.
      return api.CreateStatus(ORT_NO_SUCHFILE, file.error().c_str());
    }
    // Weights kept beside the model are found next to it, as when the runtime opens the path.
    std::error_code no_folder;
    // Made absolute first because a bare name has no parent: "m.onnx" alone would give an empty
    // folder, while from /data it becomes /data/m.onnx and gives /data. The error_code overload
    // reports a failure there instead of throwing.
    const std::string folder = std::filesystem::absolute(path, no_folder).parent_path().string();
    const char* folder_key = kOrtSessionOptionsModelExternalInitializersFileFolderPath;
    if (OrtStatus* status = api.AddSessionConfigEntry(options, folder_key, folder.c_str())) {
      return status;
    }
    // The mapping ends when this callback returns, so no option set here may let the session go on
    // using these bytes in place.
    return api.CreateSessionFromArray(env, file->data(), file->size(), options, session);
  });
  if (!impl) {
    return tl::unexpected(impl.error());
  }
  LFLOG_INFO << fmt::format("Loaded ONNX model '{}'.", path);
  ONNXModel model;
  model.impl_ = std::make_unique<Impl>(Impl{std::move(*impl)});
  return model;
}

// The bytes are needed only during this call. Unlike FromPath, this sets no folder for weights
// stored outside the model.
tl::expected<ONNXModel, TonvecErrorCode> ONNXModel::FromBytes(const std::vector<uint8_t>& bytes, int32_t num_threads) {
  auto impl = LoadModel(num_threads, [&bytes](const OrtApi& api, OrtEnv* env, OrtSessionOptions* options,
                                              OrtSession** session) {
    return api.CreateSessionFromArray(env, bytes.data(), bytes.size(), options, session);
  });
  if (!impl) {
    return tl::unexpected(impl.error());
  }
  LFLOG_INFO << "Loaded ONNX model from bytes.";
  ONNXModel model;
  model.impl_ = std::make_unique<Impl>(Impl{std::move(*impl)});
  return model;
}

// Tensors are paired with the model's inputs by position, not by name. The count and shape
// comparisons only log; whether the inputs are acceptable is decided by the runtime, whose refusal
// comes back as ModelRunError.
template <typename TensorType>
tl::expected<std::vector<Tensor>, TonvecErrorCode> ONNXModel::Impl::Run(std::vector<TensorType>& inputs) const {
  using Traits = TensorTraits<TensorType>;
  const auto fail = [](const std::string& message) {
    LFLOG_ERROR << message;
    return tl::unexpected(TonvecErrorCode::ModelRunError);
  };
  if (!session) {
    return fail("No ONNX model is loaded.");
  }
  if (inputs.size() != input_nodes.size()) {
    // With 3 tensors for a model of 2 inputs, the first 2 are used; with 1 tensor, that one is
    // passed on alone.
    LFLOG_ERROR << fmt::format("Expected the number of inputs {}, but got {}.", input_nodes.size(), inputs.size());
  }
  // The runtime gets no more values than the model has input names.
  const std::size_t input_count = std::min(inputs.size(), input_nodes.size());
  for (std::size_t i = 0; i < input_count; ++i) {
    if (inputs[i].shape != input_nodes[i].shape) {
      LFLOG_ERROR << fmt::format("Input node {}: expected the tensor shape {}, but got {}.", i, input_nodes[i].shape,
                                 inputs[i].shape);
    }
  }

  const OrtApi& api = Api();
  std::vector<Handle<OrtValue>> input_values;
  std::vector<const OrtValue*> input_pointers;
  for (std::size_t i = 0; i < input_count; ++i) {
    TensorType& tensor = inputs[i];
    OrtValue* value = nullptr;
    // The value borrows the tensor's memory, so `inputs` must stay in place and unchanged until
    // api.Run returns. The length is in bytes, 24 for six floats of shape {2, 3}, and lets the
    // runtime refuse data too short for the shape. sizeof does not evaluate data[0], so an empty
    // vector is fine here.
    auto status = Check(api.CreateTensorWithDataAsOrtValue(memory_info.get(), tensor.data.data(),
                                                          tensor.data.size() * sizeof(tensor.data[0]),
                                                          tensor.shape.data(), tensor.shape.size(),
                                                          Traits::kElementType, &value));
    // Owned before the status is tested, so an early return releases this value and those made
    // before it; input_pointers only borrows them.
    input_values.emplace_back(value);
    if (!status) {
      return fail(status.error());
    }
    input_pointers.push_back(value);
  }

  const std::vector<const char*> input_names = GetNodeNames(input_nodes);
  const std::vector<const char*> output_names = GetNodeNames(output_nodes);
  // Null slots tell the runtime to allocate the outputs itself, as their shapes may be known only
  // after the run.
  std::vector<OrtValue*> output_slots(output_names.size(), nullptr);
  const Status status =
      Check(api.Run(session.get(), run_options.get(), input_names.data(), input_pointers.data(), input_pointers.size(),
                    output_names.data(), output_names.size(), output_slots.data()));
  std::vector<Handle<OrtValue>> output_values;
  // Taken over before the status is tested, so outputs already made when a run fails are released
  // too.
  for (OrtValue* slot : output_slots) {
    output_values.emplace_back(slot);
  }
  if (!status) {
    return fail(status.error());
  }

  std::vector<Tensor> outputs;
  outputs.reserve(output_values.size());
  for (std::size_t i = 0; i < output_values.size(); ++i) {
    // One output that cannot be copied fails the whole run, so a caller never gets a partial list.
    auto tensor = CopyOutput(output_values[i].get(), i, Traits::kElementType, Traits::kTypeName, &Traits::Read);
    if (!tensor) {
      return fail(tensor.error());
    }
    outputs.push_back(std::move(*tensor));
  }
  return outputs;
}

// A moved-from model has no impl_; the empty Impl gives it the same logged ModelRunError as a
// model that was never loaded.
tl::expected<std::vector<Tensor>, TonvecErrorCode> ONNXModel::Run(std::vector<Tensor>& inputs) const {
  return impl_ ? impl_->Run(inputs) : Impl{}.Run(inputs);
}

tl::expected<std::vector<Tensor>, TonvecErrorCode> ONNXModel::Run(std::vector<TensorFloat16>& inputs) const {
  return impl_ ? impl_->Run(inputs) : Impl{}.Run(inputs);
}

namespace {
// The accessors return references, so a moved-from model needs empty objects that outlive the
// call.
const std::vector<ONNXNodeInfo> kNoNodes;
const ONNXModelMetadata kNoMetadata;
}  // namespace

// The reference points into the Impl, so it ends when the model is destroyed or assigned over.
// Moving the model keeps it valid, as the Impl itself stays where it is.
const std::vector<ONNXNodeInfo>& ONNXModel::InputNodes() const { return impl_ ? impl_->input_nodes : kNoNodes; }
const std::vector<ONNXNodeInfo>& ONNXModel::OutputNodes() const { return impl_ ? impl_->output_nodes : kNoNodes; }
const ONNXModelMetadata& ONNXModel::Metadata() const { return impl_ ? impl_->metadata : kNoMetadata; }

namespace {

// Runs one of the readers on a session that the caller made and keeps. The decltype only works out
// the reader's value type and calls nothing, so its null argument is never used.
template <typename Read>
auto ReadFromSession(const Ort::Session& session, Read read)
    -> tl::expected<typename decltype(read(nullptr))::value_type, TonvecErrorCode> {
  if (runtime_api == nullptr) {
    LFLOG_ERROR << fmt::format("ONNX Runtime does not offer interface version {}.", kRuntimeApiVersion);
    return tl::unexpected(TonvecErrorCode::ModelLoadError);
  }
  // Takes the raw pointer from the C++ wrapper without taking ownership, so nothing here releases
  // the session.
  auto result = read(static_cast<const OrtSession*>(session));
  if (!result) {
    LFLOG_ERROR << result.error();
    return tl::unexpected(TonvecErrorCode::ModelLoadError);
  }
  return std::move(*result);
}

}  // namespace

// Queries the given session on every call, whereas InputNodes returns the list stored at loading.
tl::expected<std::vector<ONNXNodeInfo>, TonvecErrorCode> ONNXModel::RetrieveInputNodes(const Ort::Session& session) {
  return ReadFromSession(session, [](const OrtSession* raw) { return ReadNodes(raw, kInputQueries); });
}

tl::expected<std::vector<ONNXNodeInfo>, TonvecErrorCode> ONNXModel::RetrieveOutputNodes(const Ort::Session& session) {
  return ReadFromSession(session, [](const OrtSession* raw) { return ReadNodes(raw, kOutputQueries); });
}

tl::expected<ONNXModelMetadata, TonvecErrorCode> ONNXModel::RetrieveMetadata(const Ort::Session& session) {
  return ReadFromSession(session, [](const OrtSession* raw) { return ReadMetadata(raw); });
}

// The pointers borrow the strings inside `nodes`, so they hold only while that vector is neither
// changed nor destroyed; a temporary argument would leave them dangling. Run passes the stored
// nodes, whose order keeps the names in step with the values.
std::vector<const char*> ONNXModel::GetNodeNames(const std::vector<ONNXNodeInfo>& nodes) {
  std::vector<const char*> names;
  names.reserve(nodes.size());
  for (const ONNXNodeInfo& node : nodes) {
    names.push_back(node.name.c_str());
  }
  return names;
}

}  // namespace tonvec::ort
