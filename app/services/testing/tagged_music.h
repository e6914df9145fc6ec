#pragma once

// Audio files with tags, made by a test in a folder of its own: a short WAV (wavOf) tagged
// with TagLib's ID3v2 chunk, optionally holding a picture. Links PkgConfig::TAGLIB.

#include <attachedpictureframe.h>
#include <id3v2tag.h>
#include <wavfile.h>

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <optional>
#include <string>

#include "app/services/testing/wav_fixture.h"

namespace app::services::testing {

struct SongTags {
    std::string title;
    std::string artist;
    std::string album;
    std::string genre;
    // A picture of this colour is embedded when given.
    std::optional<QColor> picture;
};

// Writes <folder>/<name> (a .wav) of `milliseconds` with the tags that are not empty; returns
// its path, or "" when it could not be written.
inline QString writeTaggedSong(const QString& folder, const QString& name, const SongTags& tags,
                               int milliseconds = 300) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    const std::string wav = wavOf(milliseconds);
    file.write(wav.data(), static_cast<qint64>(wav.size()));
    file.close();

    TagLib::RIFF::WAV::File tagged(QFile::encodeName(path).constData());
    TagLib::ID3v2::Tag* tag = tagged.ID3v2Tag();
    if (!tag) return {};
    const auto utf8 = [](const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); };
    if (!tags.title.empty()) tag->setTitle(utf8(tags.title));
    if (!tags.artist.empty()) tag->setArtist(utf8(tags.artist));
    if (!tags.album.empty()) tag->setAlbum(utf8(tags.album));
    if (!tags.genre.empty()) tag->setGenre(utf8(tags.genre));
    if (tags.picture) {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(*tags.picture);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
        frame->setMimeType("image/png");
        frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
        frame->setPicture(TagLib::ByteVector(png.constData(), static_cast<unsigned>(png.size())));
        tag->addFrame(frame);
    }
    if (!tagged.save(TagLib::RIFF::WAV::File::ID3v2)) return {};
    return path;
}

}  // namespace app::services::testing
