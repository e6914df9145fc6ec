// The bridge messages that cross between the UI library and the native core, parsed as each
// message type; what parses serialises to bytes that parse to the same message. A text that the
// bridge's own UTF-8 check lets through is one the other side can parse.

#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>

#include <memory>
#include <vector>

#include "crateloom/proto/bridge_text.h"
#include "fuzz/fuzz_input.h"
#include "vqz_contents_install_data.pb.h"
#include "vqz_contents_list.pb.h"
#include "vqz_defrag_data.pb.h"
#include "vqz_driveinfo_result.pb.h"
#include "vqz_filelist_result.pb.h"
#include "vqz_model_data.pb.h"
#include "vqz_progress_info.pb.h"
#include "vqz_recommend_style_list.pb.h"

namespace {

template <class... Messages>
std::vector<std::unique_ptr<google::protobuf::Message>> Make()
{
    std::vector<std::unique_ptr<google::protobuf::Message>> messages;
    (messages.push_back(std::make_unique<Messages>()), ...);
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A refused string is an expected outcome here, not something to print.
    google::protobuf::SetLogHandler(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string text = bridge::bridgeText(bytes);
    FUZZ_CHECK(text == (bridge::isValidUtf8(bytes) ? bytes : std::string_view()));
    ModelData model;
    model.set_modelname(text);
    ModelData parsedModel;
    FUZZ_CHECK(parsedModel.ParseFromString(model.SerializeAsString()));
    FUZZ_CHECK(parsedModel.modelname() == text);

    for (const auto& message : Make<ContentsInstallData, ContentsInfoListWithResultCode, ContentsInfoList, DefragData,
                                    GetDrvInfAryhResult, BridgeResult, ModelData, BridgeProgressInfo,
                                    RecommendStyleList>()) {
        if (!message->ParseFromArray(data, static_cast<int>(size))) {
            continue;
        }
        const std::string once = message->SerializeAsString();
        std::unique_ptr<google::protobuf::Message> again(message->New());
        FUZZ_CHECK(again->ParseFromString(once));
        FUZZ_CHECK(again->SerializeAsString() == once);
    }
    return 0;
}
