/*
 * Writes the archives and download answers to disk as each voice, style, multipad or song is made,
 * and gathers the catalogue records in memory. Each maker call also returns its record, parsed
 * from the same JSON the catalogue will hold. The catalogue files appear only with
 * writeCatalogues(), so that call has to follow the last item made. The product id ties the parts
 * together: it names the archive folder and the download answer and stands in the record.
 */
#pragma once

// Content for install tests and benchmarks: a fixture folder of the local content server made by
// the test, with catalogue records, download answers and archives laid out as the content
// server's (each archive's files below "PACK/<top folder>/").

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/model/content_records.h"

namespace app::services::testing {

// Nothing here removes the folder, so it outlives this object. Making an id twice rewrites its
// download answer but adds a second catalogue record.
class InstallContent {
public:
    // The UVF text of a voice whose sample plays the wave file of that name.
    using UvfText = std::function<std::string(const std::string& waveName)>;

    explicit InstallContent(std::filesystem::path folder, UvfText uvf = {})
        : folder_(std::move(folder)), uvf_(std::move(uvf)) {
        // Tests the member, as the parameter has been moved from; calling an empty std::function
        // would throw std::bad_function_call.
        if (!uvf_) uvf_ = [](const std::string& wave) { return "<uvf wave=\"" + wave + "\"/>"; };
        for (const char* sub : {"catalogue", "download", "archives"}) std::filesystem::create_directories(folder_ / sub);
    }

    const std::filesystem::path& folder() const { return folder_; }

    // A voice: its UVF archive (`uvf`, or the maker's text) and, unless `waveName` is empty, its
    // wave archive of `waveBytes`.
    model::VoiceMetaData voice(const std::string& id, const std::string& name, const std::string& waveName,
                               const std::string& waveBytes, const std::optional<std::string>& uvf = {}) {
        // Id "V1" with name "Soft" gives archives/V1_uvf/PACK/UVF-Voice/Soft.uvf.
        write(archive(id + "_uvf") / "UVF-Voice" / (name + ".uvf"), uvf ? *uvf : uvf_(waveName));
        // "{origin}" goes into the file as it stands, since no server address is known here. The
        // URL ends in .zip, while the archive on disk is a plain folder without that ending.
        nlohmann::json answer = {{"productid", id}, {"uvf_downloadurl", "{origin}/archives/" + id + "_uvf.zip"},
                                 {"wave_downloadurl", nullptr}};
        // Without a wave the key wave_downloadurl is still present, as null.
        if (!waveName.empty()) {
            write(archive(id + "_wave") / "UVF-Waves" / waveName, waveBytes);
            answer["wave_downloadurl"] = "{origin}/archives/" + id + "_wave.zip";
        }
        write(folder_ / "download" / (id + ".json"), answer.dump());
        return record<model::VoiceMetaData>("voice", id, name, {});
    }
    model::StyleMetaData style(const std::string& id, const std::string& name, const std::string& voiceIds,
                               std::size_t bytes = 64) {
        own(id, "style", "UVF-Style", name + ".sty", bytes);
        return record<model::StyleMetaData>("style", id, name, voiceIds);
    }
    model::MultiPadMetaData multiPad(const std::string& id, const std::string& name, const std::string& voiceIds,
                                     std::size_t bytes = 64) {
        own(id, "multipad", "MultiPad", name + ".pad", bytes);
        return record<model::MultiPadMetaData>("multipad", id, name, voiceIds);
    }
    model::SongMetaData song(const std::string& id, const std::string& name, std::size_t bytes = 64) {
        own(id, "song", "Song", name + ".mid", bytes);
        return record<model::SongMetaData>("song", id, name, {});
    }

    // Writes catalogue/<kind>.json of everything made so far.
    void writeCatalogues() const {
        // A kind of which nothing was made gets no file; a repeated call rewrites each file with
        // the full list.
        for (const auto& [kind, items] : catalogues_.items()) write(folder_ / "catalogue" / (kind + ".json"), items.dump());
    }

private:
    std::filesystem::path archive(const std::string& name) const { return folder_ / "archives" / name / "PACK"; }

    // `kind` is also the prefix of the answer's URL key: "song" gives "song_downloadurl".
    void own(const std::string& id, const std::string& kind, const std::string& top, const std::string& file,
             std::size_t bytes) {
        // For id "S100" and 64 bytes: 4 % 26 picks 'e', so the file is 64 times 'e' and then
        // "S100", 68 bytes in all. The id at the end keeps files of equally long ids different.
        write(archive(id) / top / file, std::string(bytes, char('a' + id.size() % 26)) + id);
        write(folder_ / "download" / (id + ".json"),
              nlohmann::json({{"productid", id}, {kind + "_downloadurl", "{origin}/archives/" + id + ".zip"}}).dump());
    }

    // A catalogue record of the kind with every key its record needs.
    template <class Meta>
    Meta record(const std::string& kind, const std::string& id, const std::string& name, const std::string& voiceIds) {
        // The filesize stays "64" whatever size the archive's file has.
        nlohmann::json item = {{"productid", id},  {"productname", name},    {"model", "ZRD-QT52"},
                               {"available_area", "ALL"}, {"filesize", "64"},  {"country", "Japan"},
                               {"region", nullptr}, {"continent", "Asia"}};
        const nlohmann::json previews = {{"preview_a", "a"}, {"preview_b", "b"}, {"preview_c", "c"}, {"preview_d", "d"}};
        if (kind == "style") {
            item.update({{"type", "Style"}, {"style_order", "1"}, {"style_type", "Pro"}, {"style_category", "Latin"},
                         {"reference_song_title", "t"}, {"artist_name", "a"}, {"tags", "x"}, {"beat", "4/4"},
                         {"tempo", 120}, {"voice_id", voiceIds}});
            item.update(previews);
        } else if (kind == "multipad") {
            item.update({{"type", "MultiPad"}, {"multipad_order", "1"}, {"multipad_category", "Funk"},
                         {"multipad_type", "Loop"}, {"reference_song_title", "t"}, {"artist_name", "a"},
                         {"beat", "4/4"}, {"tempo", 96}, {"voice_id", voiceIds}});
            item.update(previews);
        } else if (kind == "voice") {
            item.update({{"type", "Voice"}, {"voice_order", "1"}, {"voice_prefix", "S.Art"}, {"voice_category", "Pad"},
                         {"voice_subcategory", "Synth"}, {"preview_downloadfile", "p"}});
        } else {
            // Any kind not named above ends up here as a song.
            item.update({{"type", "Song"}, {"song_order", "1"}, {"preview_downloadfile", "p"}});
        }
        // The first record of a kind finds null here, which push_back turns into an array.
        catalogues_[kind].push_back(item);
        // value() needs a successful parse, so a key the model newly requires has to be added to
        // the item above.
        return Meta::fromJson(item).value();
    }

    // Makes the parent folders first, as an ofstream creates none; binary mode keeps the byte
    // counts exact where text mode would translate line ends.
    static void write(const std::filesystem::path& path, const std::string& text) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path folder_;
    UvfText uvf_;
    nlohmann::json catalogues_ = nlohmann::json::object();
};

}  // namespace app::services::testing
