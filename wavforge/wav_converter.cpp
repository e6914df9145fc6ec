/*
 * Decodes the audio stream of one local file and writes it out as a mono 16-bit WAV. convertToWav
 * drives a push pipeline: the source demuxes and decodes, a sink callback passes each decoded
 * frame to the resampler, and the resulting samples are appended to the writer before the next
 * frame is fetched. The source must be opened before it decodes, and the resampler is flushed
 * after the last frame because its filter holds samples back. Errors travel up as ConvertError
 * values, and FFmpeg contexts, packets and frames are held by unique_ptr, so an early return
 * releases them.
 */
#include "wavforge/wav_converter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "wavforge/wav_file_writer.h"

namespace wavforge {
namespace {

using Outcome = tl::expected<void, ConvertError>;

tl::unexpected<ConvertError> fail(ConvertErrorCode code, std::string message) {
    return tl::unexpected(ConvertError{code, std::move(message)});
}

std::string describe(int averror) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    // For a code it does not know, av_strerror still fills the buffer with a generic text, so its
    // result needs no check.
    av_strerror(averror, text, sizeof text);
    return text;
}

// The system calls take C strings, which end at the first NUL: "a.wav\0b" would silently open
// "a.wav". Such a path is refused instead of being cut short.
bool isUsablePath(const std::string& path) {
    return !path.empty() && path.find('\0') == std::string::npos;
}

// The FFmpeg release functions take a pointer to the pointer so they can null it. These deleters
// pass the address of their own by-value parameter, which is enough because unique_ptr drops its
// copy anyway.
struct FormatCloser {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
// avio_context_free releases the context but not its buffer, so the buffer has to go first, while
// io can still be read.
struct IoFreer {
    void operator()(AVIOContext* io) const {
        av_freep(&io->buffer);  // the demuxer may have swapped the buffer we gave it
        avio_context_free(&io);
    }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct ResamplerFreer {
    void operator()(SwrContext* s) const { swr_free(&s); }
};

// The input file, opened by us and handed to the demuxer as a byte stream, so that the path is
// never read as a URL, protocol or device name.
struct InputFile {
    int fd = -1;
    // Taken from fstat at opening time; seek reports it when the demuxer asks for the length.
    int64_t size = 0;

    ~InputFile() {
        if (fd >= 0) close(fd);
    }

    static int read(void* opaque, uint8_t* buffer, int size) {
        auto* file = static_cast<InputFile*>(opaque);
        for (;;) {
            const ssize_t n = ::read(file->fd, buffer, static_cast<size_t>(size));
            if (n > 0) return static_cast<int>(n);
            if (n == 0) return AVERROR_EOF;
            // A read interrupted by a signal is repeated; any other errno is passed on as a
            // negative FFmpeg code.
            if (errno != EINTR) return AVERROR(errno);
        }
    }

    static int64_t seek(void* opaque, int64_t offset, int whence) {
        auto* file = static_cast<InputFile*>(opaque);
        // AVSEEK_SIZE is a question about the length, not a move, so the file position stays as it
        // is.
        if (whence == AVSEEK_SIZE) return file->size;
        // AVSEEK_FORCE is an FFmpeg flag mixed into whence; lseek knows only the plain SEEK_
        // values, so it is masked out.
        const off_t position = lseek(file->fd, offset, whence & ~AVSEEK_FORCE);
        return position < 0 ? AVERROR(errno) : position;
    }
};

// Playlist-like inputs (HLS, concat lists ...) ask the demuxer to open further resources; the
// picked file is the only one a conversion reads.
int refuseNestedOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// The audio stream of one local file and its decoder.
class AudioSource {
public:
    using FrameSink = std::function<Outcome(const AVFrame&)>;

    // Builds the chain descriptor, byte stream, demuxer, decoder, each step relying on the one
    // before. The address of input_ is stored in the byte stream, so the object must stay in place
    // from here on. If a step fails, the members already set are released by the destructor.
    Outcome open(const std::string& path) {
        // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and
        // O_NOCTTY keeps a terminal from becoming the controlling one. Both kinds are then refused
        // by the S_ISREG check, which looks at the open descriptor and so at the very object that
        // will be read.
        input_.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (input_.fd < 0) {
            return fail(ConvertErrorCode::InputUnreadable, "cannot open " + path + ": " + std::strerror(errno));
        }
        struct stat status {};
        if (fstat(input_.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            return fail(ConvertErrorCode::InputUnreadable, path + " is not a regular file");
        }
        if (status.st_size == 0) return fail(ConvertErrorCode::EmptyInput, path + " is empty");
        input_.size = status.st_size;

        constexpr int kIoBufferSize = 32768;
        auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
        if (buffer == nullptr) return fail(ConvertErrorCode::DecodeFailed, "out of memory");
        io_.reset(avio_alloc_context(buffer, kIoBufferSize, 0, &input_, &InputFile::read, nullptr,
                                     &InputFile::seek));
        if (!io_) {
            // Until avio_alloc_context succeeds, the buffer has no owner and must be freed by
            // hand.
            av_free(buffer);
            return fail(ConvertErrorCode::DecodeFailed, "out of memory");
        }

        AVFormatContext* format = avformat_alloc_context();
        if (format == nullptr) return fail(ConvertErrorCode::DecodeFailed, "out of memory");
        format->pb = io_.get();
        // Marks pb as supplied by the caller, so closing the demuxer leaves it alone and io_ stays
        // its sole owner.
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        format->io_open = refuseNestedOpen;
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        // The path only names the stream (some formats are told apart by extension).
        const int opened = avformat_open_input(&format, path.c_str(), nullptr, &options);
        // avformat_open_input leaves the entries it did not use in the dictionary, so it is freed
        // on success and on failure alike.
        av_dict_free(&options);
        if (opened < 0) return fail(ConvertErrorCode::NotAudio, path + ": " + describe(opened));
        // Ownership is taken only now because avformat_open_input frees the context itself when it
        // fails; an earlier reset would lead to a double free.
        format_.reset(format);

        if (const int found = avformat_find_stream_info(format, nullptr); found < 0) {
            return fail(ConvertErrorCode::NotAudio, path + ": " + describe(found));
        }
        const AVCodec* codec = nullptr;
        // Also picks the decoder: the result is negative both when there is no audio stream and
        // when there is one but no decoder for it.
        streamIndex_ = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (streamIndex_ < 0) return fail(ConvertErrorCode::NotAudio, path + " holds no decodable audio");

        decoder_.reset(avcodec_alloc_context3(codec));
        if (!decoder_) return fail(ConvertErrorCode::DecodeFailed, "out of memory");
        const AVStream* stream = format->streams[streamIndex_];
        int ready = avcodec_parameters_to_context(decoder_.get(), stream->codecpar);
        if (ready >= 0) {
            // Gives the decoder the unit of the packet timestamps; it has to be set before
            // avcodec_open2.
            decoder_->pkt_timebase = stream->time_base;
            ready = avcodec_open2(decoder_.get(), codec, nullptr);
        }
        if (ready < 0) return fail(ConvertErrorCode::NotAudio, path + ": " + describe(ready));
        return {};
    }

    // Decodes the whole stream, handing each frame to the sink; stops at the first error that is
    // not a damaged packet.
    Outcome decode(const FrameSink& sink) {
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
        if (!packet || !frame) return fail(ConvertErrorCode::DecodeFailed, "out of memory");
        for (;;) {
            const int demuxed = av_read_frame(format_.get(), packet.get());
            if (demuxed == AVERROR_EOF) break;
            if (demuxed < 0) return fail(ConvertErrorCode::DecodeFailed, "read error: " + describe(demuxed));
            if (packet->stream_index != streamIndex_) {
                av_packet_unref(packet.get());
                continue;
            }
            const int sent = avcodec_send_packet(decoder_.get(), packet.get());
            // The decoder keeps its own reference to what it needs, so the packet can be released
            // before the result is examined, which covers all the branches below.
            av_packet_unref(packet.get());
            // A damaged packet (a tag between joined MP3 files, a broken frame) is skipped, as
            // players do; every other failure ends the conversion.
            if (sent == AVERROR_INVALIDDATA) continue;
            if (sent < 0) return fail(ConvertErrorCode::DecodeFailed, "decode error: " + describe(sent));
            if (auto drained = drain(*frame, sink); !drained) return drained;
        }
        avcodec_send_packet(decoder_.get(), nullptr);  // let a decoder with delay give its rest
        return drain(*frame, sink);
    }

private:
    // Takes frames until the decoder has no more to give for now. EAGAIN means that it wants
    // another packet, AVERROR_EOF that it was told to finish and is empty; both are a normal end
    // here.
    Outcome drain(AVFrame& frame, const FrameSink& sink) {
        for (;;) {
            const int received = avcodec_receive_frame(decoder_.get(), &frame);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return {};
            if (received == AVERROR_INVALIDDATA) continue;  // that packet is lost, the stream goes on
            if (received < 0) {
                return fail(ConvertErrorCode::DecodeFailed, "decode error: " + describe(received));
            }
            Outcome taken = sink(frame);
            // The sink has to be done with the frame when it returns, as its data is released
            // here, before a sink error is passed on.
            av_frame_unref(&frame);
            if (!taken) return taken;
        }
    }

    // Declared in the order of building; torn down in reverse.
    InputFile input_;
    std::unique_ptr<AVIOContext, IoFreer> io_;
    std::unique_ptr<AVFormatContext, FormatCloser> format_;
    std::unique_ptr<AVCodecContext, CodecFreer> decoder_;
    int streamIndex_ = -1;
};

// Turns decoded frames of any layout, sample format and rate into 44.1 kHz mono 16-bit samples.
// It follows a stream whose parameters change part way.
class MonoResampler {
public:
    using Samples = tl::expected<std::span<const int16_t>, ConvertError>;

    // A layout with a custom channel order owns allocated memory, hence the explicit uninit here
    // and in finish.
    ~MonoResampler() { av_channel_layout_uninit(&inLayout_); }

    // The returned span points into output_ and is valid until the next push or flush. If the
    // stream switches from 44100 Hz stereo to 48000 Hz mono, the old filter is emptied first, then
    // a new one is configured, and both parts land in output_ in playing order.
    Samples push(const AVFrame& frame) {
        output_.clear();
        AVChannelLayout layout{};
        // Some streams give only a channel count. The default layout for that count is assumed,
        // for example stereo for 2, so that the mix to mono knows what each channel is.
        if (frame.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
            av_channel_layout_default(&layout, frame.ch_layout.nb_channels);
        } else if (av_channel_layout_copy(&layout, &frame.ch_layout) < 0) {
            return fail(ConvertErrorCode::DecodeFailed, "out of memory");
        }
        // av_channel_layout_compare gives 0 only for equal layouts; a difference or an error leads
        // to a new configuration.
        const bool sameInput = resampler_ && frame.sample_rate == inRate_ &&
                               frame.format == inFormat_ &&
                               av_channel_layout_compare(&layout, &inLayout_) == 0;
        if (!sameInput) {
            if (resampler_) {
                if (auto rest = convert(nullptr, 0); !rest) return finish(layout, rest);
            }
            if (auto configured = configure(layout, frame); !configured) return finish(layout, configured);
        }
        // extended_data rather than data, because planar audio with more than 8 channels does not
        // fit in the fixed data array.
        return finish(layout, convert(const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples));
    }

    // The samples still held back by the filter at the end of the stream.
    Samples flush() {
        output_.clear();
        // No frame ever arrived, so there is no filter to empty; the empty span is accepted by the
        // writer.
        if (!resampler_) return std::span<const int16_t>();
        if (auto rest = convert(nullptr, 0); !rest) return tl::unexpected(rest.error());
        return std::span<const int16_t>(output_);
    }

private:
    // Common exit of push once the layout is set. convert has already run as an argument, so the
    // span is made after output_ has stopped growing.
    Samples finish(AVChannelLayout& layout, const Outcome& outcome) {
        av_channel_layout_uninit(&layout);
        if (!outcome) return tl::unexpected(outcome.error());
        return std::span<const int16_t>(output_);
    }

    Outcome configure(AVChannelLayout& layout, const AVFrame& frame) {
        if (frame.sample_rate <= 0) return fail(ConvertErrorCode::DecodeFailed, "audio without a sample rate");
        AVChannelLayout mono{};
        av_channel_layout_default(&mono, WavFormat::kChannels);
        SwrContext* context = nullptr;
        int status = swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_S16, WavFormat::kSampleRate,
                                         &layout, static_cast<AVSampleFormat>(frame.format),
                                         frame.sample_rate, 0, nullptr);
        // Owned before the status is checked, so a context that swr_init rejects is freed by the
        // reset below.
        resampler_.reset(context);
        if (status >= 0) status = swr_init(context);
        if (status < 0) {
            resampler_.reset();
            return fail(ConvertErrorCode::DecodeFailed, "cannot convert this audio: " + describe(status));
        }
        // The remembered format changes only after the new filter works, since push compares later
        // frames against it.
        av_channel_layout_uninit(&inLayout_);
        if (av_channel_layout_copy(&inLayout_, &layout) < 0) {
            return fail(ConvertErrorCode::DecodeFailed, "out of memory");
        }
        inRate_ = frame.sample_rate;
        inFormat_ = frame.format;
        return {};
    }

    // Appends what the filter gives for these input samples (none: what it still holds).
    Outcome convert(const uint8_t** input, int count) {
        for (;;) {
            const int capacity = swr_get_out_samples(resampler_.get(), count);
            if (capacity < 0) return fail(ConvertErrorCode::DecodeFailed, describe(capacity));
            const size_t start = output_.size();
            // Grows to the upper estimate, then shrinks to what was produced. For 1024 samples at
            // 48000 Hz that is about 941 at 44100 Hz, give or take what the filter holds. Mono
            // output makes one vector element one sample.
            output_.resize(start + static_cast<size_t>(capacity));
            auto* target = reinterpret_cast<uint8_t*>(output_.data() + start);
            const int produced = swr_convert(resampler_.get(), &target, capacity, input, count);
            if (produced < 0) return fail(ConvertErrorCode::DecodeFailed, describe(produced));
            output_.resize(start + static_cast<size_t>(produced));
            // With input the estimate always suffices; when flushing, ask until nothing is left.
            if (input != nullptr || produced == 0) return {};
        }
    }

    std::unique_ptr<SwrContext, ResamplerFreer> resampler_;
    AVChannelLayout inLayout_{};
    int inRate_ = 0;
    int inFormat_ = -1;
    std::vector<int16_t> output_;
};

// Joins the two error types: a resampler error passes unchanged, while the writer's plain text
// becomes OutputFailed. Used as the last step of the sink, it makes either one stop decoding.
Outcome write(WavFileWriter& writer, const MonoResampler::Samples& samples) {
    if (!samples) return tl::unexpected(samples.error());
    if (auto appended = writer.append(*samples); !appended) {
        return fail(ConvertErrorCode::OutputFailed, appended.error());
    }
    return {};
}

}  // namespace

tl::expected<uint64_t, ConvertError> convertToWav(const std::string& inputPath,
                                                  const std::string& outputPath) {
    if (!isUsablePath(inputPath) || !isUsablePath(outputPath)) {
        return fail(ConvertErrorCode::BadPath, "input and output must be non-empty file paths");
    }
    // The input is checked before anything is created next to the output.
    AudioSource source;
    if (auto opened = source.open(inputPath); !opened) return tl::unexpected(opened.error());

    // From here on, a return without a commit destroys the writer, which deletes its temporary
    // file and leaves the destination untouched.
    auto writer = WavFileWriter::create(outputPath);
    if (!writer) return fail(ConvertErrorCode::OutputFailed, writer.error());

    MonoResampler resampler;
    const Outcome decoded = source.decode(
        [&](const AVFrame& frame) { return write(*writer, resampler.push(frame)); });
    if (!decoded) return tl::unexpected(decoded.error());
    if (auto rest = write(*writer, resampler.flush()); !rest) return tl::unexpected(rest.error());

    // Checked after the flush, because a very short input may sit entirely in the filter until
    // then.
    if (writer->framesWritten() == 0) {
        return fail(ConvertErrorCode::NoAudioFrames, inputPath + " holds no audio frames");
    }
    const uint64_t frames = writer->framesWritten();
    if (auto committed = writer->commit(); !committed) {
        return fail(ConvertErrorCode::OutputFailed, committed.error());
    }
    return frames;
}

}  // namespace wavforge
