#pragma once

// The records of the install and preview histories, each stored as one JSON text.

#include <string_view>
#include <utility>
#include <variant>

#include "app/model/content_type.h"
#include "app/model/date_time.h"
#include "app/model/record.h"

namespace app::model {

#define CRATELOOM_INSTALL_NOW_PARAMS_FIELDS(X) \
    X(dateTime, "date_time", Date)             \
    X(type, "type", ContentTypeIndex)          \
    X(productId, "product_id", Text)

#define CRATELOOM_INSTALL_QUEUE_PARAMS_FIELDS(X)    \
    X(dateTime, "date_time", Date)                  \
    X(dirName, "dir_name", Text)                    \
    X(styleIdList, "style_id_list", TextList)       \
    X(voiceIdList, "voice_id_list", TextList)       \
    X(multipadIdList, "multipad_id_list", TextList) \
    X(songIdList, "song_id_list", TextList)

#define CRATELOOM_PREVIEWED_HISTORY_ITEM_FIELDS(X) \
    X(dateTime, "date_time", Date)                 \
    X(productId, "product_id", Text)

// One item installed at once. Its JSON ends with "runtimeType": "installNowParams".
struct InstallNowParams {
    CRATELOOM_MODEL_RECORD_NAMED(InstallNowParams, "InstalledHistoryItem.installNowParams",
                                 CRATELOOM_INSTALL_NOW_PARAMS_FIELDS)
    static constexpr std::string_view runtimeType = "installNowParams";
};

// One install of the install queue into the folder the user named. Its JSON ends with
// "runtimeType": "installQueueParams".
struct InstallQueueParams {
    CRATELOOM_MODEL_RECORD_NAMED(InstallQueueParams, "InstalledHistoryItem.installQueueParams",
                                 CRATELOOM_INSTALL_QUEUE_PARAMS_FIELDS)
    static constexpr std::string_view runtimeType = "installQueueParams";
};

// One install: either kind, told apart in JSON by "runtimeType".
class InstalledHistoryItem {
public:
    InstalledHistoryItem(InstallNowParams params) : params_(std::move(params)) {}
    InstalledHistoryItem(InstallQueueParams params) : params_(std::move(params)) {}

    // Fails on a "runtimeType" that names neither kind, with the message
    // Invalid union type "<value>"! (null when the key is absent), and on a bad field.
    static Decoded<InstalledHistoryItem> fromJson(const Json& json);
    Json toJson() const;
    std::string toString() const;
    std::size_t hash() const;

    // Calls installNow(dateTime, type, productId) or installQueue(dateTime, dirName,
    // styleIdList, voiceIdList, multipadIdList, songIdList) and returns its result.
    template <class InstallNow, class InstallQueue>
    decltype(auto) when(InstallNow&& installNow, InstallQueue&& installQueue) const {
        if (const auto* now = std::get_if<InstallNowParams>(&params_)) {
            return installNow(now->dateTime, now->type, now->productId);
        }
        const auto& queue = std::get<InstallQueueParams>(params_);
        return installQueue(queue.dateTime, queue.dirName, queue.styleIdList, queue.voiceIdList,
                            queue.multipadIdList, queue.songIdList);
    }

    const std::variant<InstallNowParams, InstallQueueParams>& params() const { return params_; }

    bool operator==(const InstalledHistoryItem&) const = default;

private:
    std::variant<InstallNowParams, InstallQueueParams> params_;
};

// One preview of one item; the list that holds it tells the content kind.
struct PreviewedHistoryItem {
    CRATELOOM_MODEL_RECORD(PreviewedHistoryItem, CRATELOOM_PREVIEWED_HISTORY_ITEM_FIELDS)
};

}  // namespace app::model

template <>
struct std::hash<app::model::InstalledHistoryItem> {
    std::size_t operator()(const app::model::InstalledHistoryItem& item) const noexcept {
        return item.hash();
    }
};
