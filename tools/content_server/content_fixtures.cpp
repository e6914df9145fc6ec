/*
 * Turns a request target into a status, a content type and a body, from JSON catalogues held in
 * memory and files below a fixtures folder. answer() hands the target to answerFromFixtures(),
 * which drops the query, splits and decodes the path, and picks a list page, a stored file or a
 * zip built on request. List pages go through matching(), which keeps its last result as pointers
 * into the catalogues. Because const calls write that result, callers on several threads must
 * serialize them, as the server does with its mutex.
 */
#include "tools/content_server/content_fixtures.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

namespace crateloom::tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The item keys that the search segments after the models filter, per kind (nullptr: the kind
// has no such field and the segment filters nothing).
struct SearchKeys {
    std::string_view kind;
    const char* areas;
    const char* categories;
    const char* types;
    const char* tags;
    const char* subCategories;
    const char* beats;
};
// A voice search, for example, ignores its tags and beats segments. A kind without a row here gets
// a 404 from listPage(), even if setCatalogue() has given it items.
constexpr SearchKeys kSearchKeys[] = {
    {"style", "country", "style_category", "style_type", "tags", nullptr, "beat"},
    {"voice", "country", "voice_category", "voice_prefix", nullptr, "voice_subcategory", nullptr},
    {"multipad", "country", "multipad_category", "multipad_type", nullptr, nullptr, "beat"},
    {"song", "country", nullptr, nullptr, nullptr, nullptr, nullptr},
};

// The positions of the segments of a search after its kind.
enum Segment { kModels, kAreas, kCategories, kTypes, kTags, kSubCategories, kTempo, kBeats, kKeyword };
// With the two segments before the kind and the kind itself, a search path has 3 + 10 = 13
// segments. answerFromFixtures() checks that number, so matching() can index the filters up to
// kKeyword unchecked.
constexpr std::size_t kSearchSegments = 10;  // the nine above and the page

ContentAnswer jsonAnswer(int status, const json& body) {
    return {status, "application/json", QByteArray::fromStdString(body.dump())};
}

ContentAnswer notFound() {
    return jsonAnswer(404, {{"message", "Not Found"}});
}

// Empty parts are kept: "a--b" split at '-' gives "a", "" and "b". An empty text gives one empty
// part, so callers may use front() on the result.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto end = text.find(separator, start);
        // For the last part `end` is npos, and substr() cuts the oversized length at the end of
        // the text.
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string lower(std::string text) {
    // The parameter is unsigned because std::tolower is undefined for negative values, which
    // non-ASCII bytes have where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// A fixture file name taken from a path: no folders, nothing hidden.
bool isPlainName(const std::string& name) {
    // With '/' and a leading '.' refused, the name can be neither ".." nor a path into a
    // subfolder. It is tested after percent-decoding, so "%2F" is refused too.
    return !name.empty() && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](unsigned char c) {
               return std::isalnum(c) || c == '_' || c == '-' || c == '.';
           });
}

// The content type of a media file by its extension.
std::string mediaType(const std::string& name) {
    constexpr std::pair<std::string_view, const char*> kTypes[] = {
        {".wav", "audio/wav"}, {".png", "image/png"}, {".html", "text/html; charset=utf-8"}};
    // The comparison is case-sensitive: "a.wav" is audio, "A.WAV" falls through to the generic
    // type.
    for (const auto& [extension, type] : kTypes) {
        if (name.ends_with(extension)) return type;
    }
    return "application/octet-stream";
}

std::optional<QByteArray> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Some platforms open a directory as a stream without an error, hence the second test. An
    // empty file still gives a value, an empty byte array.
    if (!in || fs::is_directory(path)) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return QByteArray::fromStdString(content.str());
}

// Whether one of the "|"-separated parts of the text passes. A page request tests every item of
// the catalogue, so nothing is allocated here.
template <class Test>
bool anyPart(std::string_view text, Test test) {
    for (std::size_t start = 0;;) {
        const auto end = text.find('|', start);
        if (test(text.substr(start, end - start))) return true;
        if (end == std::string_view::npos) return false;
        start = end + 1;
    }
}

// Whether the item's "|"-separated text under `key` holds one of the wanted values ("*": any).
bool matchesAny(const json& item, const char* key, const std::string& wanted) {
    // Only a segment that is "*" as a whole matches everything; in "Latin|*" the star is compared
    // like any other value.
    if (wanted == "*" || key == nullptr) return true;
    const auto value = item.find(key);
    // An item whose field is missing or null fails every filter on it except "*".
    if (value == item.end() || !value->is_string()) return false;
    const std::string_view have = value->get_ref<const std::string&>();
    // One equal pair is enough: "Pop|Latin" passes an item holding "Latin|Dance". Parts are
    // compared whole, so "Lat" does not.
    return anyPart(wanted, [&](std::string_view want) {
        return anyPart(have, [&](std::string_view part) { return part == want; });
    });
}

bool matchesTempo(const json& item, const std::string& range) {
    if (range == "*") return true;
    // "90-120" includes both ends. "90" splits into one part and "-5-10" into three, so neither
    // matches any item.
    const auto bounds = split(range, '-');
    const auto tempo = item.find("tempo");
    if (bounds.size() != 2 || tempo == item.end() || !tempo->is_number_integer()) return false;
    // std::stoll throws when a bound does not start with a number or does not fit; the item then
    // fails the filter and the request goes on.
    try {
        const auto value = tempo->get<long long>();
        return value >= std::stoll(bounds[0]) && value <= std::stoll(bounds[1]);
    } catch (const std::exception&) {
        return false;
    }
}

// Every word of the keyword occurs in the product name, ignoring ASCII case.
bool matchesKeyword(const json& item, const std::string& keyword) {
    if (keyword == "*") return true;
    const std::string name = lower(item.value("productname", std::string()));
    // Here "|" means and, unlike in the other filters: "bossa|nova" passes "Nova Bossa 2" but not
    // "Slow Bossa". Empty words are skipped.
    for (const auto& word : split(keyword, '|')) {
        if (!word.empty() && name.find(lower(word)) == std::string::npos) return false;
    }
    return true;
}

// A zip archive of every file and folder below `folder`, names relative to it, in name order.
// Hidden files are left out: they only keep empty folders in the repository.
std::optional<QByteArray> zipFolder(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().front() != '.') entries.push_back(entry.path());
    }
    // Directory iteration has no specified order. Sorting gives the same entry order on every run
    // and puts a folder before its contents.
    std::sort(entries.begin(), entries.end());

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) return std::nullopt;
    // zip_close() gives up the archive's reference to the buffer. This extra one, released by
    // bufferOwner, keeps the finished bytes readable afterwards.
    zip_source_keep(buffer);
    std::unique_ptr<zip_source_t, decltype(&zip_source_free)> bufferOwner(buffer, zip_source_free);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) return std::nullopt;
    std::vector<QByteArray> contents;  // zip_source_buffer reads them at zip_close
    contents.reserve(entries.size());
    for (const auto& path : entries) {
        const std::string name = fs::relative(path, folder).generic_string();
        if (fs::is_directory(path)) {
            // Folders get entries of their own, otherwise an empty one would be absent from the
            // archive.
            zip_dir_add(archive, name.c_str(), ZIP_FL_ENC_UTF_8);
            continue;
        }
        contents.push_back(readFile(path).value_or(QByteArray()));
        // The final 0 tells libzip not to free the bytes: `contents` owns them and has to live
        // until the archive is closed.
        zip_source_t* data =
            zip_source_buffer(archive, contents.back().constData(), contents.back().size(), 0);
        if (!data || zip_file_add(archive, name.c_str(), data, ZIP_FL_ENC_UTF_8) < 0) {
            // The archive owns the source only once zip_file_add() succeeds; after a failure it
            // must be freed here.
            if (data) zip_source_free(data);
            zip_discard(archive);
            return std::nullopt;
        }
    }
    // A failed zip_close() leaves the archive open, so it still has to be discarded.
    if (zip_close(archive) < 0) {
        zip_discard(archive);
        return std::nullopt;
    }
    // The buffer now holds the written archive. Its size is found by seeking to the end, before
    // going back to read it in one piece.
    if (zip_source_open(buffer) < 0) return std::nullopt;
    zip_source_seek(buffer, 0, SEEK_END);
    QByteArray bytes(static_cast<qsizetype>(zip_source_tell(buffer)), '\0');
    zip_source_seek(buffer, 0, SEEK_SET);
    const auto read = zip_source_read(buffer, bytes.data(), static_cast<zip_uint64_t>(bytes.size()));
    zip_source_close(buffer);
    // A short read and the -1 of a failed one both end here, so a truncated archive is not
    // returned.
    if (read != bytes.size()) return std::nullopt;
    return bytes;
}

}  // namespace

std::string defaultContentFixtures() {
    // The path comes from a macro and is therefore fixed at compile time, as in localCatalogue().
    return CRATELOOM_CONTENT_FIXTURES;
}

std::string localCatalogue() {
    return CRATELOOM_LOCAL_CATALOGUE;
}

json sampleStyles(const std::vector<std::string>& names) {
    json items = json::array();
    // The items differ just in id and name, so any filter other than the keyword passes all of
    // them or none. The tempo is an integer because matchesTempo() accepts no other type.
    for (std::size_t i = 0; i < names.size(); ++i) {
        items.push_back({{"productid", "S" + std::to_string(i)}, {"productname", names[i]},
                         {"model", "ZRD-QT52"}, {"type", "Style"}, {"available_area", "ALL"},
                         {"filesize", "1"}, {"style_order", "1"}, {"style_type", "Pro"},
                         {"style_category", "Latin"}, {"reference_song_title", "t"},
                         {"artist_name", "a"}, {"country", "Brazil"}, {"region", nullptr},
                         {"continent", "America"}, {"tags", "x"}, {"beat", "4/4"}, {"tempo", 120},
                         {"voice_id", "V1"}, {"preview_a", "a"}, {"preview_b", "b"},
                         {"preview_c", "c"}, {"preview_d", "d"}});
    }
    return items;
}

std::string decodePathSegment(std::string_view segment) {
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string decoded;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        // Both digits must lie inside the segment. "%7C" gives 7 * 16 + 12 = 124, which is '|';
        // "%7" at the end is copied unchanged.
        if (segment[i] == '%' && i + 2 < segment.size() && hex(segment[i + 1]) >= 0 &&
            hex(segment[i + 2]) >= 0) {
            decoded += static_cast<char>(hex(segment[i + 1]) * 16 + hex(segment[i + 2]));
            i += 2;
        } else {
            decoded += segment[i];
        }
    }
    return decoded;
}

ContentFixtures::ContentFixtures(std::string folder, int pageSize)
    : folder_(std::move(folder)), pageSize_(std::max(pageSize, 1)) {
    for (const auto kind : kContentKinds) {
        const auto text = readFile(fs::path(folder_) / "catalogue" / (std::string(kind) + ".json"));
        // With exceptions turned off, malformed JSON gives a discarded value, which is not an
        // array, so the kind ends up with an empty catalogue.
        json items = text ? json::parse(text->constBegin(), text->constEnd(), nullptr, false)
                          : json::array();
        catalogues_[std::string(kind)] = items.is_array() ? std::move(items) : json::array();
    }
}

void ContentFixtures::setCatalogue(const std::string& kind, json items) {
    // The stored matches point into the catalogue about to be replaced and would dangle after the
    // assignment.
    lastMatches_.reset();
    catalogues_[kind] = std::move(items);
}

void ContentFixtures::setPageSize(int pageSize) {
    // At least 1, because listPage() divides by it. The stored matches do not depend on the page
    // size and stay valid.
    pageSize_ = std::max(pageSize, 1);
}

ContentAnswer ContentFixtures::answer(std::string_view target, const std::string& origin) const {
    ContentAnswer answer = answerFromFixtures(target);
    // "{origin}/media/a.wav" in a record becomes a full URL on this server. Media and archives are
    // left alone, since a replacement would change their bytes.
    if (answer.status == 200 && answer.contentType == "application/json") {
        answer.body.replace("{origin}", QByteArray::fromStdString(origin));
    }
    return answer;
}

ContentAnswer ContentFixtures::answerFromFixtures(std::string_view target) const {
    const auto path = target.substr(0, target.find('?'));
    if (path.empty() || path.front() != '/') return notFound();
    std::vector<std::string> segments;
    // Splitting comes before decoding, so an encoded "/" stays inside its segment and does not
    // shift the ones after it.
    for (const auto& raw : split(path.substr(1), '/')) segments.push_back(decodePathSegment(raw));
    const auto& root = segments.front();
    const std::size_t count = segments.size();

    // "/listall/style/ZRD-QT52/0" has four segments: the models are the single filter and 0 is the
    // first page.
    if (root == "listall" && count == 4) {
        return listPage(segments[1], {segments[2]}, segments[3]);
    }
    if (root == "v2" && count == 3 + kSearchSegments && segments[1] == "search") {
        // Leaves out the root, "search" and the kind in front and the page at the back: 13 - 4 = 9
        // filters, in the order of Segment.
        return listPage(segments[2], {segments.begin() + 3, segments.end() - 1}, segments.back());
    }
    if (count != 2 || !isPlainName(segments[1])) return notFound();
    const auto& name = segments[1];
    if (root == "getinfo") return file("getinfo/" + name + ".json", "application/json");
    if (root == "notification") return file("notification/" + name + ".json", "application/json");
    if (root == "listtags") return file("listtags/" + name + ".json", "application/json");
    if (root == "download") return file("download/" + name + ".json", "application/json");
    if (root == "harmlet") return file("harmlet/" + name, "application/octet-stream");
    if (root == "media") return file("media/" + name, mediaType(name));
    // "drums.zip" is built from the folder archives/drums.
    if (root == "archives" && name.size() > 4 && name.ends_with(".zip")) {
        return archive(name.substr(0, name.size() - 4));
    }
    return notFound();
}

ContentAnswer ContentFixtures::listPage(const std::string& kind,
                                        const std::vector<std::string>& filters,
                                        const std::string& page) const {
    const auto catalogue = catalogues_.find(kind);
    const auto keys = std::find_if(std::begin(kSearchKeys), std::end(kSearchKeys),
                                   [&](const SearchKeys& k) { return k.kind == kind; });
    // matching() looks up the same two entries and dereferences them unchecked, so an unknown kind
    // has to be turned away first.
    if (catalogue == catalogues_.end() || keys == std::end(kSearchKeys)) return notFound();
    // Nine digits at most keep std::stoll from throwing and the product with the page size within
    // long long.
    if (page.empty() || !std::all_of(page.begin(), page.end(), ::isdigit) || page.size() > 9) {
        return jsonAnswer(400, {{"message", "bad page: " + page}});
    }
    const auto& matches = matching(kind, filters);
    const long long total = static_cast<long long>(matches.size());
    const long long pageNumber = std::stoll(page);
    // Pages count from 0. With 5 matches and a page size of 2, page 2 covers 4 to 5, one item;
    // page 3 starts at min(5, 6) = 5 and is empty, still with status 200.
    const long long first = std::min(total, pageNumber * pageSize_);
    const long long last = std::min(total, first + pageSize_);
    json results = json::array();
    for (long long i = first; i < last; ++i) results.push_back(*matches[static_cast<std::size_t>(i)]);
    // last_page is an index, not a number of pages: 5 matches at 2 a page give (5 - 1) / 2 = 2,
    // and 4 give 1.
    return jsonAnswer(200, {{"item_total", total},
                            {"num_per_page", pageSize_},
                            {"last_page", total == 0 ? 0 : (total - 1) / pageSize_},
                            {"current_page", pageNumber},
                            {"results", std::move(results)}});
}

// The returned reference holds until the next call with another kind or other filters, or until
// setCatalogue(). listPage() copies the items of its page out at once.
const std::vector<const json*>& ContentFixtures::matching(
    const std::string& kind, const std::vector<std::string>& filters) const {
    if (lastMatches_ && lastMatches_->kind == kind && lastMatches_->filters == filters) {
        return lastMatches_->items;
    }
    const auto& catalogue = catalogues_.find(kind)->second;
    const auto keys = std::find_if(std::begin(kSearchKeys), std::end(kSearchKeys),
                                   [&](const SearchKeys& k) { return k.kind == kind; });
    // listall passes the models alone; a search passes nine filters. Indexing past kModels is
    // valid only for the latter.
    const bool search = filters.size() > 1;
    std::vector<const json*> items;
    for (const auto& item : catalogue) {
        bool matches = matchesAny(item, "model", filters[kModels]);
        if (search) {
            matches = matches && matchesAny(item, keys->areas, filters[kAreas]) &&
                      matchesAny(item, keys->categories, filters[kCategories]) &&
                      matchesAny(item, keys->types, filters[kTypes]) &&
                      matchesAny(item, keys->tags, filters[kTags]) &&
                      matchesAny(item, keys->subCategories, filters[kSubCategories]) &&
                      matchesTempo(item, filters[kTempo]) &&
                      matchesAny(item, keys->beats, filters[kBeats]) &&
                      matchesKeyword(item, filters[kKeyword]);
        }
        // Stores the address of the item in the catalogue, not a copy, so the catalogue must not
        // change while the list is kept.
        if (matches) items.push_back(&item);
    }
    lastMatches_ = Matches{kind, filters, std::move(items)};
    return lastMatches_->items;
}

ContentAnswer ContentFixtures::file(const std::string& relativePath,
                                    const std::string& contentType) const {
    auto content = readFile(fs::path(folder_) / relativePath);
    if (!content) return notFound();
    return {200, contentType, std::move(*content)};
}

ContentAnswer ContentFixtures::archive(const std::string& name) const {
    const fs::path folder = fs::path(folder_) / "archives" / name;
    if (!fs::is_directory(folder)) return notFound();
    // The archive is made anew for every request, so changes in the folder show at once.
    auto bytes = zipFolder(folder);
    if (!bytes) return jsonAnswer(500, {{"message", "cannot make the archive " + name}});
    return {200, "application/zip", std::move(*bytes)};
}

}  // namespace crateloom::tools
