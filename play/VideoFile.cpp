#include "play/VideoFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace quastron::play {

namespace {

constexpr console::Tick kTicksPerSecond = 3000000000;  // 1/3 ns ticks
// A refresh this long or longer is a whole one: its length gives the frame rate.
constexpr console::Tick kShortestFullRefresh = kTicksPerSecond / 1000;
constexpr int kUsualRate = 50;
// The rate is the one this many whole refreshes in a row keep (a program sets its own
// rate after a few refreshes at the console's usual one).
constexpr int kSteadyRefreshes = 8;
// Refreshes kept while the rate is not known: past these the last whole refresh's rate
// is taken.
constexpr std::size_t kMostWaiting = 100;

int rateOf(console::Tick length) {
    return static_cast<int>(std::clamp<console::Tick>((kTicksPerSecond + length / 2) / length, 1, 1000));
}

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, text, sizeof text);
    return text;
}

int evenAtLeast(long value, int least) { return std::max(least, static_cast<int>(value + (value & 1))); }

bool takes(const AVOutputFormat* format, AVCodecID codec) {
    return codec != AV_CODEC_ID_NONE && avformat_query_codec(format, codec, FF_COMPLIANCE_NORMAL) == 1;
}

// H.264 and AAC where the container takes them, its own choice otherwise.
const AVCodec* encoderFor(const AVOutputFormat* format, AVCodecID preferred, AVCodecID own) {
    if (takes(format, preferred)) {
        if (const AVCodec* c = avcodec_find_encoder(preferred)) {
            return c;
        }
    }
    return own == AV_CODEC_ID_NONE ? nullptr : avcodec_find_encoder(own);
}

// Sends `frame` (nullptr: the end) to `codec` and writes every packet it gives back; an
// error code (< 0) when any of it fails.
int encode(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame, AVPacket* packet) {
    int ret = avcodec_send_frame(codec, frame);
    if (ret < 0) {
        return ret;
    }
    for (;;) {
        ret = avcodec_receive_packet(codec, packet);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF) {
            return 0;
        }
        if (ret < 0) {
            return ret;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        ret = av_interleaved_write_frame(format, packet);
        if (ret < 0) {
            return ret;
        }
        if (format->pb != nullptr && format->pb->error < 0) {
            return format->pb->error;
        }
    }
}

template <typename T>
bool offers(const T* list, T terminator, T wanted) {
    if (list == nullptr) {
        return true;  // the codec does not say: it takes what it is given
    }
    for (; *list != terminator; ++list) {
        if (*list == wanted) {
            return true;
        }
    }
    return false;
}

}  // namespace

struct VideoFile::Encoder {
    std::string path;
    Settings settings;
    bool regular = false;
    AVFormatContext* format = nullptr;
    const AVCodec* videoCodec = nullptr;
    const AVCodec* audioCodec = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    int width = 0;
    int height = 0;
    int rate = 0;  // frames a second, once the streams are made
    int lastRate = 0;  // before: the last whole refresh's rate, and how many in a row had it
    int steady = 0;
    std::unique_ptr<console::TubeImage> image;
    std::vector<console::Refresh> waiting;  // refreshes before the rate is known
    std::vector<float> pendingSound;        // samples not yet in a whole audio frame
    std::int64_t nextSlot = 0;              // the first frame slot not yet filled
    std::int64_t soundPts = 0;              // samples given to the audio encoder
    // The last refresh begun in the slot `heldSlot`: shown once a refresh begins in a later
    // slot (or the recording ends), so of two refreshes in one slot the later one shows.
    console::Refresh held;
    std::int64_t heldSlot = -1;
    std::string problem;                    // a failure that has no error code of its own

    int start(int framesPerSecond);
    int openVideo();
    int openAudio();
    int put(const console::Refresh& refresh);
    int show(const console::Refresh& refresh, std::int64_t slot);
    int sendPicture(std::int64_t slot);
    int encodeSound(bool last);
    int finish(console::Tick end);

    ~Encoder() {
        sws_freeContext(scale);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr) {
            avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

VideoFile::VideoFile() = default;

VideoFile::~VideoFile() = default;

bool VideoFile::available() { return true; }

bool VideoFile::isOpen() const { return encoder_ != nullptr; }

int VideoFile::frameRate() const { return encoder_ ? encoder_->rate : 0; }

bool VideoFile::open(const std::string& path, const Settings& settings) {
    error_.clear();
    // The libraries' own notes would bury the recorder's lines; its errors say what failed.
    av_log_set_level(AV_LOG_QUIET);
    auto e = std::make_unique<Encoder>();
    e->path = path;
    e->settings = settings;
    const AVOutputFormat* container = av_guess_format(nullptr, path.c_str(), nullptr);
    if (container == nullptr || (container->flags & AVFMT_NOFILE) != 0 || container->video_codec == AV_CODEC_ID_NONE) {
        error_ = "cannot write " + path + ": its name gives no video format (try .mp4 or .mkv)";
        return false;
    }
    e->videoCodec = encoderFor(container, AV_CODEC_ID_H264, container->video_codec);
    e->audioCodec = encoderFor(container, AV_CODEC_ID_AAC, container->audio_codec);
    if (e->videoCodec == nullptr || e->audioCodec == nullptr) {
        error_ = "cannot write " + path + ": no " + (e->videoCodec == nullptr ? "picture" : "sound") +
                 " encoder for a " + container->name + " file in this system's libraries";
        return false;
    }
    int ret = avformat_alloc_output_context2(&e->format, container, nullptr, path.c_str());
    if (ret < 0) {
        error_ = "cannot write " + path + ": " + avError(ret);
        return false;
    }
    ret = avio_open(&e->format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (ret < 0) {
        error_ = "cannot create " + path + ": " + avError(ret);
        return false;
    }
    struct stat st {};
    e->regular = ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // The picture's size as the snapshots have it, both sides even for the encoder's
    // colour planes.
    const console::Frame face = console::kFaceFrame;
    e->width = evenAtLeast(std::max(settings.width, 16), 16);
    e->height = evenAtLeast(std::lround(e->width * face.height() / face.width()), 16);
    e->image = std::make_unique<console::TubeImage>(e->width, e->height);
    e->packet = av_packet_alloc();
    e->picture = av_frame_alloc();
    e->sound = av_frame_alloc();
    if (e->packet == nullptr || e->picture == nullptr || e->sound == nullptr) {
        error_ = "cannot write " + path + ": " + avError(AVERROR(ENOMEM));
        return false;
    }
    encoder_ = std::move(e);
    return true;
}


int VideoFile::Encoder::openVideo() {
    video = avcodec_alloc_context3(videoCodec);
    if (video == nullptr) {
        return AVERROR(ENOMEM);
    }
    video->width = width;
    video->height = height;
    video->time_base = AVRational{1, rate};
    video->framerate = AVRational{rate, 1};
    video->pix_fmt = offers(videoCodec->pix_fmts, AV_PIX_FMT_NONE, AV_PIX_FMT_YUV420P) ? AV_PIX_FMT_YUV420P
                                                                                       : videoCodec->pix_fmts[0];
    video->gop_size = rate;  // a key frame a second: a player can seek anywhere
    // Two threads at most: the recorder runs beside other work on the machine.
    video->thread_count = 2;
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // For H.264: a quick preset; the tube's thin lines on black compress well anyway.
    av_opt_set(video->priv_data, "preset", "veryfast", 0);
    int ret = avcodec_open2(video, videoCodec, nullptr);
    if (ret < 0) {
        return ret;
    }
    videoStream = avformat_new_stream(format, nullptr);
    if (videoStream == nullptr) {
        return AVERROR(ENOMEM);
    }
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = videoStream->r_frame_rate = video->framerate;
    ret = avcodec_parameters_from_context(videoStream->codecpar, video);
    if (ret < 0) {
        return ret;
    }
    picture->format = video->pix_fmt;
    picture->width = width;
    picture->height = height;
    ret = av_frame_get_buffer(picture, 0);
    if (ret < 0) {
        return ret;
    }
    scale = sws_getContext(width, height, AV_PIX_FMT_GRAY8, width, height, video->pix_fmt, SWS_BILINEAR, nullptr,
                           nullptr, nullptr);
    if (scale == nullptr) {
        problem = "the picture cannot be converted for the encoder";
        return AVERROR(EINVAL);
    }
    return 0;
}

int VideoFile::Encoder::openAudio() {
    const auto rateWanted = static_cast<int>(settings.sampleRate);
    if (!offers(audioCodec->supported_samplerates, 0, rateWanted)) {
        problem = std::string("the ") + audioCodec->name + " encoder does not take the console's " +
                  std::to_string(rateWanted) + " Hz";
        return AVERROR(EINVAL);
    }
    // The console's 16-bit samples go in as they are, or as floats, whichever the encoder takes.
    AVSampleFormat chosen = AV_SAMPLE_FMT_NONE;
    for (AVSampleFormat f : {AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P}) {
        if (chosen == AV_SAMPLE_FMT_NONE && offers(audioCodec->sample_fmts, AV_SAMPLE_FMT_NONE, f)) {
            chosen = f;
        }
    }
    if (chosen == AV_SAMPLE_FMT_NONE) {
        problem = std::string("the ") + audioCodec->name + " encoder takes no sample format the recorder writes";
        return AVERROR(EINVAL);
    }
    audio = avcodec_alloc_context3(audioCodec);
    if (audio == nullptr) {
        return AVERROR(ENOMEM);
    }
    audio->sample_fmt = chosen;
    audio->sample_rate = rateWanted;
    av_channel_layout_default(&audio->ch_layout, 1);
    audio->bit_rate = 96000;
    audio->time_base = AVRational{1, rateWanted};
    if ((format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int ret = avcodec_open2(audio, audioCodec, nullptr);
    if (ret < 0) {
        return ret;
    }
    audioStream = avformat_new_stream(format, nullptr);
    if (audioStream == nullptr) {
        return AVERROR(ENOMEM);
    }
    audioStream->time_base = audio->time_base;
    return avcodec_parameters_from_context(audioStream->codecpar, audio);
}

int VideoFile::Encoder::start(int framesPerSecond) {
    rate = framesPerSecond;
    int ret = openVideo();
    if (ret >= 0) {
        ret = openAudio();
    }
    if (ret >= 0) {
        ret = avformat_write_header(format, nullptr);
    }
    if (ret < 0) {
        return ret;
    }
    std::vector<console::Refresh> held;
    held.swap(waiting);
    for (const console::Refresh& r : held) {
        if ((ret = put(r)) < 0) {
            return ret;
        }
    }
    return encodeSound(false);
}

int VideoFile::Encoder::sendPicture(std::int64_t slot) {
    picture->pts = slot;
    nextSlot = slot + 1;
    return encode(format, video, videoStream, picture, packet);
}

int VideoFile::Encoder::put(const console::Refresh& refresh) {
    // The slot its start falls in (never one already shown).
    const auto slot = std::max(
        nextSlot, static_cast<std::int64_t>(refresh.start * static_cast<console::Tick>(rate) / kTicksPerSecond));
    int ret = 0;
    if (heldSlot >= 0 && slot > heldSlot) {
        ret = show(held, heldSlot);
    }
    held = refresh;
    heldSlot = slot;
    return ret;
}

int VideoFile::Encoder::show(const console::Refresh& refresh, std::int64_t slot) {
    image->clear();
    image->draw(refresh, console::frameFor(refresh, settings.framing));
    const std::vector<std::uint8_t> levels = image->grey();
    int ret = av_frame_make_writable(picture);
    if (ret < 0) {
        return ret;
    }
    const std::uint8_t* planes[1] = {levels.data()};
    const int strides[1] = {width};
    sws_scale(scale, planes, strides, 0, height, picture->data, picture->linesize);
    // A slot with no refresh of its own (a program slower than its rate) keeps the
    // picture before it.
    while (nextSlot < slot && (ret = sendPicture(nextSlot)) >= 0) {
    }
    return ret < 0 ? ret : sendPicture(slot);
}

int VideoFile::Encoder::encodeSound(bool last) {
    const bool variable = (audioCodec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    const int frameSize = audio->frame_size > 0 && !variable ? audio->frame_size : 1024;
    const bool smallLast = variable || (audioCodec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    std::size_t used = 0;
    int ret = 0;
    while (ret >= 0 && pendingSound.size() - used > 0 &&
           (pendingSound.size() - used >= static_cast<std::size_t>(frameSize) || last)) {
        const int n = static_cast<int>(std::min<std::size_t>(frameSize, pendingSound.size() - used));
        sound->format = audio->sample_fmt;
        sound->sample_rate = audio->sample_rate;
        sound->nb_samples = n < frameSize && !smallLast ? frameSize : n;  // the last one padded with silence
        av_channel_layout_uninit(&sound->ch_layout);
        av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
        if ((ret = av_frame_get_buffer(sound, 0)) < 0) {
            break;
        }
        for (int i = 0; i < sound->nb_samples; ++i) {
            const float v = i < n ? pendingSound[used + i] : 0.0f;
            switch (audio->sample_fmt) {
            case AV_SAMPLE_FMT_FLT:
            case AV_SAMPLE_FMT_FLTP:
                reinterpret_cast<float*>(sound->data[0])[i] = v;
                break;
            default:
                reinterpret_cast<std::int16_t*>(sound->data[0])[i] =
                    static_cast<std::int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
                break;
            }
        }
        sound->pts = soundPts;
        soundPts += sound->nb_samples;
        used += static_cast<std::size_t>(n);
        ret = encode(format, audio, audioStream, sound, packet);
        av_frame_unref(sound);
    }
    pendingSound.erase(pendingSound.begin(), pendingSound.begin() + static_cast<std::ptrdiff_t>(used));
    return ret;
}

int VideoFile::Encoder::finish(console::Tick end) {
    int ret = 0;
    if (rate == 0) {
        ret = start(lastRate > 0 ? lastRate : kUsualRate);
    }
    // The last picture stays up until the end: the video is as long as the recording.
    const std::int64_t endSlot =
        static_cast<std::int64_t>((end * static_cast<console::Tick>(rate) + kTicksPerSecond / 2) / kTicksPerSecond);
    if (ret >= 0 && heldSlot >= 0) {
        ret = show(held, heldSlot);
    } else if (ret >= 0 && endSlot > 0) {
        ret = show(console::Refresh{}, 0);  // nothing was drawn: a dark tube
    }
    while (ret >= 0 && nextSlot < endSlot) {
        ret = sendPicture(nextSlot);
    }
    if (ret >= 0) {
        ret = encodeSound(true);
    }
    if (ret >= 0) {
        ret = encode(format, video, videoStream, nullptr, packet);
    }
    if (ret >= 0) {
        ret = encode(format, audio, audioStream, nullptr, packet);
    }
    if (ret >= 0) {
        ret = av_write_trailer(format);
    }
    if (ret >= 0) {
        avio_flush(format->pb);
        ret = format->pb->error;
    }
    const int closed = avio_closep(&format->pb);
    if (ret >= 0 && closed >= 0 && regular) {
        // Synced as the recorder's other files are: an I/O error of the disk shows only here.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) {
            ret = AVERROR(errno);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return ret < 0 ? ret : closed;
}

bool VideoFile::addRefresh(const console::Refresh& refresh) {
    if (!encoder_ || failed()) {
        return false;
    }
    Encoder& e = *encoder_;
    int ret = 0;
    if (e.rate == 0) {
        e.waiting.push_back(refresh);
        const console::Tick length = refresh.end > refresh.start ? refresh.end - refresh.start : 0;
        if (length >= kShortestFullRefresh) {
            const int rate = rateOf(length);
            e.steady = rate == e.lastRate ? e.steady + 1 : 1;
            e.lastRate = rate;
        }
        if (e.steady >= kSteadyRefreshes || e.waiting.size() >= kMostWaiting) {
            ret = e.start(e.lastRate > 0 ? e.lastRate : kUsualRate);
        }
    } else {
        ret = e.put(refresh);
    }
    if (ret < 0) {
        error_ = "cannot write " + e.path + ": " + (e.problem.empty() ? avError(ret) : e.problem);
        discard();
        return false;
    }
    return true;
}

bool VideoFile::addSound(const std::int16_t* samples, std::size_t count) {
    if (!encoder_ || failed()) {
        return false;
    }
    Encoder& e = *encoder_;
    for (std::size_t i = 0; i < count; ++i) {
        e.pendingSound.push_back(static_cast<float>(samples[i]) / 32768.0f);
    }
    if (e.rate == 0) {
        return true;  // the streams are not made yet
    }
    const int ret = e.encodeSound(false);
    if (ret < 0) {
        error_ = "cannot write " + e.path + ": " + (e.problem.empty() ? avError(ret) : e.problem);
        discard();
        return false;
    }
    return true;
}

bool VideoFile::close(console::Tick end) {
    if (!encoder_) {
        return !failed();
    }
    if (failed()) {
        discard();
        return false;
    }
    const int ret = encoder_->finish(end);
    if (ret < 0) {
        error_ = "cannot write " + encoder_->path + ": " +
                 (encoder_->problem.empty() ? avError(ret) : encoder_->problem);
        discard();
        return false;
    }
    encoder_.reset();
    return true;
}

void VideoFile::discard() {
    if (!encoder_) {
        return;
    }
    const std::string path = encoder_->path;
    const bool regular = encoder_->regular;
    encoder_.reset();  // closes the file
    if (regular) {
        std::remove(path.c_str());
    }
}

}  // namespace quastron::play
