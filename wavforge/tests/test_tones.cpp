/*
 * Encodes a computed sine wave into an audio file with FFmpeg. The constructor of the encoder
 * class opens muxer, encoder and file and writes the header; writeAll then fills frames sample by
 * sample, sends them through the encoder to the muxer, drains what the encoder still holds and
 * writes the trailer. FFmpeg's status codes become exceptions in one helper, and the owning
 * pointers release whatever was opened by then.
 */
#include "wavforge/tests/test_tones.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace wavforge::testing {
namespace {

// FFmpeg reports errors as negative numbers; zero and positive results both count as success.
void check(int status, const std::string& what) {
    if (status < 0) {
        char text[AV_ERROR_MAX_STRING_SIZE] = {};
        av_strerror(status, text, sizeof text);
        throw std::runtime_error(what + ": " + text);
    }
}

struct OutputCloser {
    void operator()(AVFormatContext* c) const {
        // The file is opened late in the constructor, so pb is still null when an earlier step
        // throws. Freeing the context does not close the file, hence the order.
        if (c->pb != nullptr) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecFreer {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

// Stores one sample, given in [-1, 1], in whichever layout the encoder wants.
void setSample(AVFrame& frame, int channel, int index, double value) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    uint8_t* plane = frame.extended_data[planar ? channel : 0];
    // Planar formats keep one array per channel, interleaved ones a single array: in stereo,
    // sample 3 of channel 1 is at 3 * 2 + 1 = 7.
    const int at = planar ? index : index * frame.ch_layout.nb_channels + channel;
    // Folding planar formats onto their packed twins lets each case below serve both layouts.
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16:
            // The factor 32767 keeps both ends of [-1, 1] within 16 bits; 0.5 becomes 16384 after
            // rounding.
            reinterpret_cast<int16_t*>(plane)[at] = static_cast<int16_t>(std::lround(value * 32767.0));
            break;
        case AV_SAMPLE_FMT_S32:
            reinterpret_cast<int32_t*>(plane)[at] =
                static_cast<int32_t>(std::llround(value * 2147483647.0));
            break;
        case AV_SAMPLE_FMT_FLT:
            reinterpret_cast<float*>(plane)[at] = static_cast<float>(value);
            break;
        default:
            throw std::runtime_error("test tones do not write this sample format");
    }
}

class ToneEncoder {
public:
    ToneEncoder(const std::filesystem::path& path, const ToneSpec& spec) : spec_(spec) {
        AVFormatContext* output = nullptr;
        check(avformat_alloc_output_context2(&output, nullptr, spec.container.c_str(), path.c_str()),
              "muxer " + spec.container);
        output_.reset(output);
        const AVCodec* codec = avcodec_find_encoder_by_name(spec.encoder.c_str());
        if (codec == nullptr) throw std::runtime_error("no encoder " + spec.encoder);
        stream_ = avformat_new_stream(output, nullptr);
        encoder_.reset(avcodec_alloc_context3(codec));
        if (stream_ == nullptr || !encoder_) throw std::runtime_error("out of memory");
        encoder_->sample_rate = spec.sampleRate;
        av_channel_layout_default(&encoder_->ch_layout, spec.channels);
        // Takes the first format the encoder lists. If setSample has no case for it, the first
        // sample written throws.
        encoder_->sample_fmt = codec->sample_fmts[0];
        encoder_->bit_rate = 192000;
        encoder_->time_base = AVRational{1, spec.sampleRate};
        // Some containers keep the codec's setup data in their own header, and the encoder must
        // know this before it is opened.
        if (output->oformat->flags & AVFMT_GLOBALHEADER) encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        check(avcodec_open2(encoder_.get(), codec, nullptr), "encoder " + spec.encoder);
        check(avcodec_parameters_from_context(stream_->codecpar, encoder_.get()), "stream parameters");
        // This is only a request: writing the header may change the stream's time base, which is
        // why send() rescales each packet.
        stream_->time_base = encoder_->time_base;
        check(avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE), "open " + path.string());
        check(avformat_write_header(output, nullptr), "header");
    }

    void writeAll() {
        const int64_t total = std::llround(spec_.seconds * spec_.sampleRate);
        // Encoders that take any frame length, such as PCM, report 0. One second at 48 kHz is then
        // 46 frames of 1024 samples and a last one of 896.
        const int chunk = encoder_->frame_size > 0 ? encoder_->frame_size : 1024;
        std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
        for (int64_t start = 0; start < total; start += chunk) {
            frame->nb_samples = static_cast<int>(std::min<int64_t>(chunk, total - start));
            frame->format = encoder_->sample_fmt;
            frame->sample_rate = spec_.sampleRate;
            check(av_channel_layout_copy(&frame->ch_layout, &encoder_->ch_layout), "layout");
            check(av_frame_get_buffer(frame.get(), 0), "frame buffer");
            for (int i = 0; i < frame->nb_samples; ++i) {
                // Time runs from the start of the file and not of the chunk, so the sine continues
                // without a jump from frame to frame.
                const double t = static_cast<double>(start + i) / spec_.sampleRate;
                const double value = spec_.amplitude * std::sin(2 * std::numbers::pi * spec_.frequency * t);
                for (int c = 0; c < spec_.channels; ++c) setSample(*frame, c, i, value);
            }
            // The encoder's time base is one sample, so the timestamp is simply the index of the
            // frame's first sample.
            frame->pts = start;
            send(frame.get());
            // Drops the buffer and resets the frame's fields, which is why format, rate and layout
            // are set again on each turn.
            av_frame_unref(frame.get());
        }
        // A null frame tells the encoder that the input has ended, so it gives out the packets it
        // was holding back. This must come before the trailer.
        send(nullptr);
        check(av_write_trailer(output_.get()), "trailer");
    }

private:
    void send(const AVFrame* frame) {
        check(avcodec_send_frame(encoder_.get(), frame), "encode");
        std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
        for (;;) {
            const int received = avcodec_receive_packet(encoder_.get(), packet.get());
            // EAGAIN means that the encoder wants another frame first, EOF that it is fully
            // drained; both end this round normally.
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            check(received, "encode");
            av_packet_rescale_ts(packet.get(), encoder_->time_base, stream_->time_base);
            packet->stream_index = stream_->index;
            check(av_interleaved_write_frame(output_.get(), packet.get()), "write");
        }
    }

    ToneSpec spec_;
    std::unique_ptr<AVFormatContext, OutputCloser> output_;
    std::unique_ptr<AVCodecContext, CodecFreer> encoder_;
    // Belongs to the format context in output_ and is freed with it.
    AVStream* stream_ = nullptr;
};

}  // namespace

void writeTone(const std::filesystem::path& path, const ToneSpec& spec) {
    // The temporary is destroyed at the end of this statement, so the file is closed before the
    // caller reads it.
    ToneEncoder(path, spec).writeAll();
}

}  // namespace wavforge::testing
