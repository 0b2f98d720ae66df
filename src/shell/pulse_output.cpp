#include "shell/pulse_output.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "shell/pulse_library.h"

namespace bw {

using pulse::Pulse;

namespace {

int EnvMs(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : fallback;
}

}  // namespace

PulseOutput::~PulseOutput() {
    if (!loop_) return;
    Close();
    Pulse()->pa_threaded_mainloop_stop(loop_);
    Pulse()->pa_threaded_mainloop_free(loop_);
}

bool PulseOutput::Open(int rate) {
    const pulse::Api* pa = Pulse();
    if (!pa) return false;
    if (!loop_) {
        loop_ = pa->pa_threaded_mainloop_new();
        if (!loop_) return false;
        pa->pa_threaded_mainloop_set_name(loop_, "bw-audio");
        if (pa->pa_threaded_mainloop_start(loop_) < 0) {
            pa->pa_threaded_mainloop_free(loop_);
            loop_ = nullptr;
            return false;
        }
    }
    Close();
    pa->pa_threaded_mainloop_lock(loop_);
    const bool connected = Connect(rate);
    pa->pa_threaded_mainloop_unlock(loop_);
    if (!connected) Close();
    return connected;
}

bool PulseOutput::Connect(int rate) {
    const pulse::Api* pa = Pulse();
    context_ = pa->pa_context_new(pa->pa_threaded_mainloop_get_api(loop_), "Brindlewick");
    if (!context_) return false;
    pa->pa_context_set_state_callback(context_, &OnContext, this);
    if (pa->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    for (pa_context_state_t s; (s = pa->pa_context_get_state(context_)) != PA_CONTEXT_READY;) {
        if (!PA_CONTEXT_IS_GOOD(s)) return false;
        pa->pa_threaded_mainloop_wait(loop_);
    }
    const pa_sample_spec spec{PA_SAMPLE_S16NE, std::uint32_t(rate), 1};
    stream_ = pa->pa_stream_new(context_, "Brindlewick", &spec, nullptr);
    if (!stream_) return false;
    pa->pa_stream_set_state_callback(stream_, &OnStream, this);
    pa->pa_stream_set_write_callback(stream_, &OnWrite, this);
    pa->pa_stream_set_underflow_callback(stream_, &OnUnderflow, this);
    const std::uint32_t frameBytes = 2;
    const int tlengthMs = EnvMs("BW_PULSE_TLENGTH_MS", 40);
    const int minreqMs = EnvMs("BW_PULSE_MINREQ_MS", -1);
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(rate * tlengthMs / 1000) * frameBytes;
    attr.prebuf = std::uint32_t(-1);
    attr.minreq = minreqMs < 0 ? std::uint32_t(-1) : std::uint32_t(rate * minreqMs / 1000) * frameBytes;
    attr.fragsize = std::uint32_t(-1);
    const int extra = EnvMs("BW_PULSE_FLAGS", 0);
    const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | extra);
    if (pa->pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) < 0)
        return false;
    for (pa_stream_state_t s; (s = pa->pa_stream_get_state(stream_)) != PA_STREAM_READY;) {
        if (!PA_STREAM_IS_GOOD(s)) return false;
        pa->pa_threaded_mainloop_wait(loop_);
    }
    corked_ = true;
    dry_ = false;
    return true;
}

void PulseOutput::Close() {
    if (!loop_) return;
    const pulse::Api* pa = Pulse();
    pa->pa_threaded_mainloop_lock(loop_);
    // Told nothing more: a stream closed on purpose is not lost.
    if (stream_) {
        pa->pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa->pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa->pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa->pa_stream_disconnect(stream_);
        pa->pa_stream_unref(std::exchange(stream_, nullptr));
    }
    if (context_) {
        pa->pa_context_set_state_callback(context_, nullptr, nullptr);
        pa->pa_context_disconnect(context_);
        pa->pa_context_unref(std::exchange(context_, nullptr));
    }
    pa->pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::Start() {
    const pulse::Api* pa = Pulse();
    pa->pa_threaded_mainloop_lock(loop_);
    if (stream_ && pa->pa_stream_get_state(stream_) == PA_STREAM_READY && (corked_ || dry_)) {
        const std::size_t writable = pa->pa_stream_writable_size(stream_);
        if (getenv("BW_TRACE")) fprintf(stderr, "start corked %d dry %d writable %zd\n", corked_, dry_, writable);
        if (writable != std::size_t(-1) && writable > 0) Fill(writable, true);
        if (corked_) Cork(false);
    }
    pa->pa_threaded_mainloop_unlock(loop_);
}

bool PulseOutput::Fill(std::size_t bytes, bool first) {
    buffer_.resize(bytes);
    if (!client_.Mix(buffer_.data(), int(bytes), first)) return false;
    Pulse()->pa_stream_write(stream_, buffer_.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE);
    dry_ = false;
    return true;
}

void PulseOutput::Cork(bool cork) {
    if (pa_operation* op = Pulse()->pa_stream_cork(stream_, cork, nullptr, nullptr))
        Pulse()->pa_operation_unref(op);
    corked_ = cork;
}

void PulseOutput::OnContext(pa_context* context, void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    const pa_context_state_t s = Pulse()->pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(s)) out.client_.Lost();
    Pulse()->pa_threaded_mainloop_signal(out.loop_, 0);
}

void PulseOutput::OnStream(pa_stream* stream, void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    const pa_stream_state_t s = Pulse()->pa_stream_get_state(stream);
    if (!PA_STREAM_IS_GOOD(s)) out.client_.Lost();
    Pulse()->pa_threaded_mainloop_signal(out.loop_, 0);
}

void PulseOutput::OnWrite(pa_stream* /*stream*/, std::size_t bytes, void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    if (!out.Fill(bytes, false)) out.dry_ = true;
    if (getenv("BW_TRACE")) fprintf(stderr, "write %zd dry %d\n", bytes, out.dry_);
}

// What was sent has played and nothing more came: the stream stops until the next Start.
void PulseOutput::OnUnderflow(pa_stream* /*stream*/, void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    if (getenv("BW_TRACE")) fprintf(stderr, "underflow dry %d corked %d\n", out.dry_, out.corked_);
    if (!out.dry_ || out.corked_) return;
    out.Cork(true);
    out.client_.Corked();
}

}  // namespace bw
