#include "app/model/content_records.h"

#include "app/model/content_type.h"
#include "app/model/record_io.h"

namespace app::model {

std::string encodeSpecialCharacters(const std::optional<std::string>& address) {
    if (!address) return {};
    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(address->size());
    // Every byte of a non-ASCII character's UTF-8 form is 0x80 or above, so encoding byte by
    // byte encodes exactly those characters.
    for (const char c : *address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '#' || byte == '+' || byte >= 0x80) {
            encoded += '%';
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0F];
        } else {
            encoded += c;
        }
    }
    return encoded;
}

std::vector<std::string> splitBarList(std::string_view list) {
    std::vector<std::string> pieces;
    while (!list.empty()) {
        const auto bar = list.find('|');
        const auto piece = list.substr(0, bar);
        if (!piece.empty()) pieces.emplace_back(piece);
        if (bar == std::string_view::npos) break;
        list.remove_prefix(bar + 1);
    }
    return pieces;
}

namespace {
constexpr std::string_view contentTypeNames[] = {"style", "voice", "multipad", "song", "pack"};
}  // namespace

std::string toString(ContentType type) {
    return "ContentType." + std::string(contentTypeNames[static_cast<std::size_t>(type)]);
}

Decoded<ContentType> ContentTypeIndex::read(const Json* json) {
    return Integer::read(json).and_then([&](std::int64_t index) -> Decoded<ContentType> {
        if (index < 0 || index >= static_cast<std::int64_t>(std::size(contentTypeNames))) {
            return tl::unexpected(DecodeError{
                {}, {}, "expected a content type from 0 to 4, found " + std::to_string(index)});
        }
        return static_cast<ContentType>(index);
    });
}

Json ContentTypeIndex::write(const Value& value) {
    return static_cast<std::int64_t>(value);
}

CRATELOOM_MODEL_DEFINE_RECORD(StyleMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(VoiceMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(MultiPadMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(SongMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(StyleDetailMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(VoiceDetailMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(MultiPadDetailMetaData)
CRATELOOM_MODEL_DEFINE_RECORD(SongDetailMetaData)

}  // namespace app::model
