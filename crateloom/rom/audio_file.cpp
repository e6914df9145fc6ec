/*
 * Picks a reader from a stream's first 12 bytes, parses the chunks into common fields and copies
 * one channel out as 16-bit samples. Load has to succeed first, because it fills the format fields
 * and keeps a pointer to the caller's stream, which must outlive the object. A conversion writes
 * headers with provisional sizes, lets the source append its samples, then goes back and patches
 * the sizes. The container classes supply SeekWave and Layout to the shared copy loop, which
 * itself knows neither byte order nor data position.
 */
#include "crateloom/rom/audio_file.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <vector>

namespace VSF {

namespace {

// Size of the input buffer and of the output buffer in WriteWave; the frames per block are chosen
// so that neither overruns.
constexpr std::size_t BLOCK_BYTES = 32768;

// Copies the record as it lies in memory, so R must have the file's exact layout, with no padding
// and its numbers already in file byte order.
template <class R>
void WriteRecord(std::ostream& out, const R& record)
{
    out.write(reinterpret_cast<const char*>(&record), sizeof(R));
}

void WriteBe32At(std::ostream& out, std::int64_t position, std::uint32_t value)
{
    be32 field;
    field.set(value);
    out.seekp(position);
    out.write(reinterpret_cast<const char*>(field.bytes.data()), 4);
}

// A failed stream gives -1, which UpdateSetting takes to mean that the chunk was not written.
std::int32_t Position(std::ostream& out)
{
    return out.good() ? static_cast<std::int32_t>(out.tellp()) : -1;
}

tl::unexpected<ROM_ERROR> Refuse(ROM_ERROR::CATEGORY category, std::string message, std::int64_t offset = -1)
{
    return tl::unexpected(ROM_ERROR{category, std::move(message), offset});
}

} // namespace

bool AUDIO_FILE::SetExtraSetting(const AUDIO_FILE& other)
{
    return &other != this;
}

bool AUDIO_FILE::WriteSetting(std::ostream&)
{
    return true;
}

// Picks one channel out of interleaved frames and keeps the two top bytes of a sample, so 24-bit
// 0x123456 is cut to 0x1234, not rounded. For 24-bit stereo b is 3 and stride 6, and channel 2
// starts at byte 3.
bool AUDIO_FILE::ConvertWave(const std::uint8_t* in, std::uint8_t* out, std::uint32_t frames,
                             std::uint16_t channel) const
{
    if (channel == 0 || channel > channels) {
        return false;
    }
    // Other widths are refused: for 12 bits b would round down to 1 and the stride would no longer
    // match the frames.
    if (sampleSize != 8 && sampleSize != 16 && sampleSize != 24 && sampleSize != 32) {
        return false;
    }
    const std::size_t b = sampleSize / 8;
    const std::size_t stride = b * channels;
    const SAMPLE_LAYOUT layout = Layout(sampleSize);
    const std::uint8_t* sample = in + (channel - 1) * b;
    for (std::uint32_t f = 0; f < frames; ++f, sample += stride) {
        std::uint8_t high = sample[layout.high];
        // Unsigned samples have their silence at 128: 128 becomes 0, 255 becomes 127 and 0 becomes
        // 0x80, which is -128.
        if (layout.unsigned8) {
            high = static_cast<std::uint8_t>(high - 128);
        }
        out[2 * f] = high;
        out[2 * f + 1] = layout.low < 0 ? 0 : sample[layout.low];
    }
    return true;
}

std::uint32_t AUDIO_FILE::WriteWave(std::ostream& out, std::uint16_t channel, std::uint16_t targetBits)
{
    if (stream == nullptr || channels == 0 || sampleSize == 0 || targetBits == 0) {
        return 0;
    }
    std::uint32_t done = 0;
    try {
        if (!SeekWave()) {
            return 0;
        }
        const std::size_t b = (sampleSize + 7u) / 8u;
        const std::size_t o = (targetBits + 7u) / 8u;
        const std::size_t frameBytes = b * channels;
        // From 16-bit stereo to 16 bits the output allows 16384 frames and the input 8192, so m is
        // 8192. A frame wider than the buffer gives 0.
        const std::size_t m = std::min(BLOCK_BYTES / o, BLOCK_BYTES / frameBytes);
        if (m == 0) {
            return 0;
        }
        std::vector<std::uint8_t> input(BLOCK_BYTES);
        std::vector<std::uint8_t> output(BLOCK_BYTES);
        while (done < sampleFrames) {
            const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(sampleFrames - done, m));
            const std::size_t wanted = n * frameBytes;
            const std::size_t read = LIB::ReadWave(*stream, input.data(), wanted);
            // Without this, the rest of a partly read frame would hold samples of the previous
            // block.
            std::fill(input.begin() + static_cast<std::ptrdiff_t>(read), input.begin() + static_cast<std::ptrdiff_t>(wanted), 0);
            // Rounds up so that a partly read frame counts: 10 bytes at 4 bytes a frame give 3
            // frames.
            const auto held = static_cast<std::uint32_t>((read + frameBytes - 1) / frameBytes);
            if (!ConvertWave(input.data(), output.data(), held, channel)) {
                break;
            }
            out.write(reinterpret_cast<const char*>(output.data()), static_cast<std::streamsize>(held * o));
            done += held;
            if (held < n) {
                break; // the file holds fewer frames than it declares
            }
        }
    } catch (...) {
        // An exception is reported as nothing written, although earlier blocks may already be in
        // the output.
        done = 0;
    }
    if (stream->eof()) {
        stream->clear();
    }
    return done;
}

// Parses into a local object and sets the members after the checks, so a refused file leaves this
// object's earlier state as it was.
tl::expected<void, ROM_ERROR> AUDIO_FILE_AIFF::Load(std::istream& input)
{
    input.clear();
    input.seekg(0);
    std::array<std::uint8_t, sizeof(FORM)> head{};
    if (!input.read(reinterpret_cast<char*>(head.data()), head.size())) {
        input.clear();
        return Refuse(ROM_ERROR::CONTAINER, "File is shorter than a container header.", 0);
    }
    const FORM form = RecordFrom<FORM>(head.data());
    if (form.id != CHUNK::FORM) {
        return Refuse(ROM_ERROR::CONTAINER, "Not a FORM file.", 0);
    }
    WAVE_FILE_CONTENT parsed;
    parsed.form = form;
    if (auto loaded = parsed.Load(input); !loaded) {
        return tl::unexpected(loaded.error());
    }
    if (!parsed.comm || !parsed.ssnd) {
        return Refuse(ROM_ERROR::CONTENT, "COMM or SSND chunk is missing.");
    }
    content = std::move(parsed);
    stream = &input;
    channels = content.comm->numChannels.get();
    sampleFrames = content.comm->numSampleFrames.get();
    sampleSize = content.comm->sampleSize.get();
    sampleRate = content.comm->GetSampleRate();
    dataSectionSize = form.size.get();
    // What holds without a usable loop: note 60 and the whole sample played once.
    baseNote = 60;
    loopStart = 0;
    loopEnd = sampleFrames;
    loopPlayMode = 0;
    oneShot = true;
    if (content.inst) {
        baseNote = content.inst->baseNote;
        if (content.mark) {
            // Marker ids index the positions directly; an id above 7 reads as position 0.
            auto position = [&](std::uint16_t id) -> std::uint32_t {
                return id > 7 ? 0 : content.mark->positions[id];
            };
            const std::uint32_t s = position(content.inst->sustainBegin.get());
            const std::uint32_t e = position(content.inst->sustainEnd.get());
            // The end is exclusive and may equal the frame count: 1000 to 24000 is taken in a file
            // of 24000 frames. Equal or reversed markers leave the defaults in place.
            if (s < e && e <= sampleFrames) {
                loopStart = s;
                loopEnd = e;
                loopPlayMode = content.inst->sustainPlayMode.get();
                oneShot = loopPlayMode == 0;
            }
        }
    }
    return {};
}

bool AUDIO_FILE_AIFF::IsQCFormat() const
{
    return content.tgqc || content.apcp || content.qlxx || (content.form && content.form->formType == CHUNK::QTWV);
}

bool AUDIO_FILE_AIFF::SeekWave()
{
    stream->clear();
    // Skips the 12-byte FORM header. The flags are cleared first because seekg does nothing on a
    // failed stream.
    stream->seekg(12);
    // The VSF:: prefix is needed: this member hides the free function of the same name.
    return VSF::SeekWave(*stream, static_cast<WAVE_DATA_FORMAT>(-1)).size >= 0;
}

// AIFF samples are signed and big-endian, so the top byte comes first at whatever width.
AUDIO_FILE::SAMPLE_LAYOUT AUDIO_FILE_AIFF::Layout(std::uint16_t bits) const
{
    return bits == 8 ? SAMPLE_LAYOUT{0, -1, false} : SAMPLE_LAYOUT{0, 1, false};
}

// Writes the chunks that content holds. The SSND header comes last because the sample data must
// follow it directly.
bool AUDIO_FILE_AIFF::WriteSetting(std::ostream& out)
{
    if (content.form) {
        formPos = Position(out);
        WriteRecord(out, *content.form);
    }
    if (content.comm) {
        commonPos = Position(out);
        WriteRecord(out, *content.comm);
    }
    if (content.mark) {
        const MARK& mark = *content.mark;
        // The body is gathered apart because its size goes in front of it. Two markers with
        // 8-character names take 2 + 2 * (2 + 4 + 1 + 8 + 1) = 34 bytes.
        std::ostringstream body;
        be16 count;
        count.set(mark.count);
        WriteRecord(body, count);
        for (std::size_t i = 0; i < mark.idCount; ++i) {
            const std::uint16_t id = mark.ids[i];
            if (id > 7) {
                break;
            }
            be16 idField;
            idField.set(id);
            be32 position;
            position.set(mark.positions[id]);
            WriteRecord(body, idField);
            WriteRecord(body, position);
            const std::string& name = mark.names[id];
            body.put(static_cast<char>(name.size()));
            body.write(name.data(), static_cast<std::streamsize>(name.size()));
            if (name.size() % 2 == 0) {
                body.put('\0'); // length byte and text take an even number of bytes
            }
        }
        const std::string bytes = body.str();
        CHUNK_HEADER header{CHUNK::MARK, {}};
        header.size.set(static_cast<std::uint32_t>(bytes.size()));
        WriteRecord(out, header);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    if (content.inst) {
        WriteRecord(out, *content.inst);
    }
    if (content.ssnd) {
        soundPos = Position(out);
        WriteRecord(out, *content.ssnd);
    }
    return out.good();
}

// Call it after the last sample, since the end of the output is taken as the end of both FORM and
// SSND. Fields are found relative to their chunk, so the file need not begin at position 0.
bool AUDIO_FILE_AIFF::UpdateSetting(std::ostream& out, std::uint32_t frames)
{
    out.seekp(0, std::ios::end);
    const std::int64_t end = out.tellp();
    if (formPos >= 0) {
        // A chunk size leaves out the 8 bytes of id and size: a file from 0 to 1000 stores 992.
        WriteBe32At(out, formPos + 4, static_cast<std::uint32_t>(end - formPos - 8));
    }
    if (commonPos >= 0) {
        // The frame count lies behind the 8-byte chunk header and the 2-byte channel count.
        WriteBe32At(out, commonPos + 10, frames);
    }
    if (soundPos >= 0) {
        WriteBe32At(out, soundPos + 4, static_cast<std::uint32_t>(end - soundPos - 8));
    }
    out.seekp(end);
    return true;
}

void AUDIO_FILE_QTWV::InitSetting()
{
    FORM form{CHUNK::FORM, {}, CHUNK::QTWV};
    COMM comm{};
    comm.header.id = CHUNK::COMM;
    // 2 bytes of channels, 4 of frames, 2 of sample size and 10 of sample rate.
    comm.header.size.set(18);
    comm.numChannels.set(1);
    comm.sampleSize.set(16);
    comm.SetSampleRate(44100.0);
    SSND ssnd{};
    ssnd.header.id = CHUNK::SSND;
    content.form = form;
    content.comm = comm;
    content.ssnd = ssnd;
    channels = 1;
    dataSectionSize = 0;
    sampleRate = 44100.0;
    sampleSize = 16;
}

// Turns the source's note and loop into an INST chunk and two markers. It has to run before
// WriteSetting, which writes what content holds at that moment.
bool AUDIO_FILE_QTWV::SetExtraSetting(const AUDIO_FILE& other)
{
    if (&other == this) {
        return false;
    }
    INST inst{};
    inst.header.id = CHUNK::INST;
    inst.header.size.set(20);
    inst.baseNote = other.GetBaseNote();
    inst.sustainPlayMode.set(other.GetLoopPlayMode());
    inst.sustainBegin.set(1);
    inst.sustainEnd.set(2);
    content.inst = inst;
    MARK mark;
    mark.count = 2;
    mark.ids = {inst.sustainBegin.get(), inst.sustainEnd.get()};
    mark.idCount = 2;
    mark.positions[1] = other.GetLoopStart();
    mark.positions[2] = other.GetLoopEnd();
    mark.SetMarkerName(1, "beg loop", 8);
    mark.SetMarkerName(2, "end loop", 8);
    content.SetMark(mark);
    return true;
}

tl::expected<void, ROM_ERROR> AUDIO_FILE_WAVE::Load(std::istream& input)
{
    input.clear();
    input.seekg(0);
    std::array<std::uint8_t, sizeof(RIFF)> head{};
    if (!input.read(reinterpret_cast<char*>(head.data()), head.size())) {
        input.clear();
        return Refuse(ROM_ERROR::CONTAINER, "File is shorter than a container header.", 0);
    }
    const RIFF riff = RecordFrom<RIFF>(head.data());
    if (riff.id != CHUNK::RIFF || riff.formType != CHUNK::WAVE) {
        return Refuse(ROM_ERROR::CONTAINER, "Not a RIFF WAVE file.", 0);
    }
    WAVE_FILE_CONTENT parsed;
    parsed.riff = riff;
    if (auto loaded = parsed.Load_wave(input); !loaded) {
        return tl::unexpected(loaded.error());
    }
    if (!parsed.fmt || !parsed.data) {
        return Refuse(ROM_ERROR::CONTENT, "fmt or data chunk is missing.");
    }
    const FMT& fmt = *parsed.fmt;
    if (fmt.formatTag.get() != 1) {
        return Refuse(ROM_ERROR::UNSUPPORTED, "Only PCM WAVE data is read.");
    }
    const std::uint32_t bytesPerSample = (fmt.bitsPerSample.get() + 7u) / 8u;
    const std::uint16_t blockAlign = fmt.blockAlign.get();
    // For 24-bit stereo the block must be 3 * 2 = 6 bytes. Zero is refused because the data size
    // is divided by it below.
    if (blockAlign == 0 || blockAlign != bytesPerSample * fmt.channels.get()) {
        return Refuse(ROM_ERROR::CONTENT, "Block align does not match the sample size and channels.");
    }
    content = std::move(parsed);
    stream = &input;
    channels = fmt.channels.get();
    sampleRate = fmt.sampleRate.get();
    sampleSize = fmt.bitsPerSample.get();
    sampleFrames = content.data->size.get() / blockAlign;
    dataSectionSize = riff.size.get();
    baseNote = 60;
    loopStart = 0;
    loopEnd = sampleFrames;
    loopPlayMode = 0;
    oneShot = true;
    if (content.smpl) {
        const SMPL& smpl = *content.smpl;
        baseNote = static_cast<std::uint8_t>(smpl.midiUnityNote.get() & 0x7F);
        // 36 bytes of fixed fields and one 24-byte loop; a shorter chunk holds no loop to read.
        if (content.smplSize >= 60) {
            const std::uint64_t s = smpl.loopStart.get();
            // The stored end is inclusive and loopEnd is exclusive, so 23999 becomes 24000. In 64
            // bits, 0xFFFFFFFF + 1 does not wrap to 0.
            const std::uint64_t e = std::uint64_t{smpl.loopEnd.get()} + 1;
            if (s < e && e <= sampleFrames) {
                loopStart = static_cast<std::uint32_t>(s);
                loopEnd = static_cast<std::uint32_t>(e);
                // A play count of 1 is a one-shot; other counts, 0 included, loop.
                oneShot = smpl.loopPlayCount.get() == 1;
                loopPlayMode = oneShot ? 0 : 1;
            }
        }
    }
    return {};
}

// Walks the chunks anew from behind the 12-byte RIFF header, takes the first data chunk and skips
// its 8-byte header.
bool AUDIO_FILE_WAVE::SeekWave()
{
    stream->clear();
    stream->seekg(12);
    auto chunks = WalkChunks(*stream, 8, true);
    if (!chunks) {
        return false;
    }
    for (const FOUND_CHUNK& chunk : *chunks) {
        if (chunk.id == CHUNK::DATA) {
            stream->clear();
            stream->seekg(chunk.start + 8);
            return true;
        }
    }
    return false;
}

// WAVE is little-endian, so the top byte is the last one. ConvertWave has refused other widths
// before asking, which leaves 32 bits for the default.
AUDIO_FILE::SAMPLE_LAYOUT AUDIO_FILE_WAVE::Layout(std::uint16_t bits) const
{
    switch (bits) {
    case 8:
        return {0, -1, true};
    case 16:
        return {1, 0, false};
    case 24:
        return {2, 1, false};
    default:
        return {3, 2, false};
    }
}

std::unique_ptr<AUDIO_FILE> AUDIOFILE_FACTORY::CreateAudioFile(std::istream& stream)
{
    stream.clear();
    stream.seekg(0);
    std::array<char, 12> head{};
    const bool read = static_cast<bool>(stream.read(head.data(), head.size()));
    // A short read sets the fail flag, and seekg would then not rewind. The caller gets the stream
    // back at its start, with the new object not yet loaded.
    stream.clear();
    stream.seekg(0);
    if (!read) {
        return nullptr;
    }
    const CHUNK_ID id{head[0], head[1], head[2], head[3]};
    const CHUNK_ID form{head[8], head[9], head[10], head[11]};
    if (id == CHUNK::FORM && form == CHUNK::AIFF) {
        return std::make_unique<AUDIO_FILE_AIFF>();
    }
    if (id == CHUNK::FORM && form == CHUNK::QTWV) {
        return std::make_unique<AUDIO_FILE_QTWV>();
    }
    // The form type is not looked at here; AUDIO_FILE_WAVE::Load refuses a RIFF file that is not
    // WAVE.
    if (id == CHUNK::RIFF) {
        return std::make_unique<AUDIO_FILE_WAVE>();
    }
    return nullptr;
}

bool CONVERT_AUDIOFILE::CheckChannels(const AUDIO_FILE& file) const
{
    return file.GetChannels() == 1 || file.GetChannels() == 2;
}

bool CONVERT_AUDIOFILE::CheckSampleSize(const AUDIO_FILE& file) const
{
    const std::uint16_t bits = file.GetSampleSize();
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool CONVERT_AUDIOFILE::CheckSampleRate(const AUDIO_FILE& file) const
{
    // 44100 is exact in a double, so == is reliable here. Nothing resamples, hence the single
    // accepted rate.
    return file.GetSampleRate() == 44100.0;
}

bool CONVERT_AUDIOFILE::IsSupport(const AUDIO_FILE& file) const
{
    return !file.IsQCFormat() && CheckChannels(file) && CheckSampleSize(file) && CheckSampleRate(file);
}

// The output must be seekable for the final patching. A false result can leave headers and part of
// the samples in it.
bool CONVERT_AUDIOFILE::ConvertToQTWV(AUDIO_FILE& source, std::ostream& out, std::uint16_t channel) const
{
    // A source that was not loaded has 0 channels and is turned away here.
    if (channel == 0 || source.GetChannels() < channel || !IsSupport(source)) {
        return false;
    }
    AUDIO_FILE_QTWV target;
    target.InitSetting();
    target.SetExtraSetting(source);
    target.WriteSetting(out);
    const std::uint32_t frames = source.WriteWave(out, channel, 16);
    if (frames == 0) {
        return false;
    }
    return target.UpdateSetting(out, frames) && out.good();
}

} // namespace VSF
