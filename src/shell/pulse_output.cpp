#include "shell/pulse_output.h"

#include <algorithm>
#include <utility>

#include "shell/pulse_library.h"

namespace bw {

using pulse::Pulse;

namespace {

constexpr std::uint32_t kFrameBytes = 2;  // mono, 16-bit
// The buffer follows what PipeWire runs at by default, a 1024-frame quantum at 48 kHz
// (21.3 ms), rather than making the server's graph run faster for us. pipewire-pulse runs
// a stream at its target length less two requests: 40 ms less 2 x 5 ms gives that quantum
// (32 ms gave half of it and cost PipeWire twice the wake-ups).
constexpr int kTargetMs = 40;
constexpr int kRequestMs = 5;
// But no more than this is kept queued: a sound started while another plays is mixed into
// the next buffer sent, behind what is queued (a whole target held it back 36 ms on
// PulseAudio and 44 on PipeWire; this, 22 and 30). It is a quantum and a few milliseconds
// for the server to ask for the next.
constexpr int kQueuedMs = 26;
// A stream that ran dry is corked after this much more silence. A game's sounds come every
// 150 to 260 ms: corking after each cost both servers more than the dry stream between
// them (PipeWire runs its graph for a dry stream, PulseAudio does not even ask for it);
// in every longer pause PipeWire's graph stops.
constexpr pa_usec_t kQuietUs = 500'000;

}  // namespace

PulseOutput::~PulseOutput() {
    if (!loop_) return;
    Close();
    Pulse()->pa_threaded_mainloop_lock(loop_);
    Disconnect();
    Pulse()->pa_threaded_mainloop_unlock(loop_);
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
            pa->pa_threaded_mainloop_free(std::exchange(loop_, nullptr));
            return false;
        }
    }
    Close();
    pa->pa_threaded_mainloop_lock(loop_);
    const bool opened = Connect() && OpenStream(rate);
    if (!opened) {
        CloseStream();
        Disconnect();
    }
    pa->pa_threaded_mainloop_unlock(loop_);
    return opened;
}

// With the loop's lock held, as what follows; waits, releasing it, until the server
// answers or fails. A connection kept from the stream before is used again: a stream
// opens some milliseconds sooner on it.
bool PulseOutput::Connect() {
    const pulse::Api* pa = Pulse();
    if (context_ && pa->pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    Disconnect();
    context_ = pa->pa_context_new(pa->pa_threaded_mainloop_get_api(loop_), "Brindlewick");
    if (!context_) return false;
    pa->pa_context_set_state_callback(context_, &OnContext, this);
    if (pa->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        return false;
    for (pa_context_state_t s; (s = pa->pa_context_get_state(context_)) != PA_CONTEXT_READY;) {
        if (!PA_CONTEXT_IS_GOOD(s)) return false;
        pa->pa_threaded_mainloop_wait(loop_);
    }
    return true;
}

bool PulseOutput::OpenStream(int rate) {
    const pulse::Api* pa = Pulse();
    const pa_sample_spec format{PA_SAMPLE_S16NE, std::uint32_t(rate), 1};
    stream_ = pa->pa_stream_new(context_, "Brindlewick", &format, nullptr);
    if (!stream_) return false;
    pa->pa_stream_set_state_callback(stream_, &OnStream, this);
    pa->pa_stream_set_write_callback(stream_, &OnWrite, this);
    pa->pa_stream_set_underflow_callback(stream_, &OnUnderflow, this);
    const auto bytes = [rate](int ms) { return std::uint32_t(rate * ms / 1000) * kFrameBytes; };
    pa_buffer_attr attr{};
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = bytes(kTargetMs);
    attr.prebuf = bytes(kRequestMs);  // a start plays at once
    attr.minreq = bytes(kRequestMs);
    attr.fragsize = std::uint32_t(-1);
    if (pa->pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_START_CORKED, nullptr,
                                       nullptr) < 0)
        return false;
    for (pa_stream_state_t s; (s = pa->pa_stream_get_state(stream_)) != PA_STREAM_READY;) {
        if (!PA_STREAM_IS_GOOD(s)) return false;
        pa->pa_threaded_mainloop_wait(loop_);
    }
    // The server may have chosen another target than the one asked for.
    const pa_buffer_attr* given = pa->pa_stream_get_buffer_attr(stream_);
    targetBytes_ = given ? given->tlength : attr.tlength;
    queuedBytes_ = bytes(kQueuedMs);
    quiet_ = pa->pa_context_rttime_new(context_, PA_USEC_INVALID, &OnQuiet, this);
    corked_ = true;
    dry_ = false;
    return quiet_ != nullptr;
}

void PulseOutput::Close() {
    if (!loop_) return;
    Pulse()->pa_threaded_mainloop_lock(loop_);
    CloseStream();
    Pulse()->pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::CloseStream() {
    const pulse::Api* pa = Pulse();
    if (quiet_) pa->pa_threaded_mainloop_get_api(loop_)->time_free(std::exchange(quiet_, nullptr));
    // Told nothing more: a stream closed on purpose is not lost.
    if (stream_) {
        pa->pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa->pa_stream_set_write_callback(stream_, nullptr, nullptr);
        pa->pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
        pa->pa_stream_disconnect(stream_);
        pa->pa_stream_unref(std::exchange(stream_, nullptr));
    }
}

void PulseOutput::Disconnect() {
    if (!context_) return;
    const pulse::Api* pa = Pulse();
    pa->pa_context_set_state_callback(context_, nullptr, nullptr);
    pa->pa_context_disconnect(context_);
    pa->pa_context_unref(std::exchange(context_, nullptr));
}

void PulseOutput::Start() {
    const pulse::Api* pa = Pulse();
    pa->pa_threaded_mainloop_lock(loop_);
    if (stream_ && pa->pa_stream_get_state(stream_) == PA_STREAM_READY && (corked_ || dry_)) {
        pa->pa_context_rttime_restart(context_, quiet_, PA_USEC_INVALID);
        const std::size_t writable = pa->pa_stream_writable_size(stream_);
        if (writable != std::size_t(-1) && writable > 0) Fill(Unqueued(writable), true);
        if (corked_) Cork(false);
    }
    pa->pa_threaded_mainloop_unlock(loop_);
}

// Of `writable` bytes the server would take, those that keep at most kQueuedMs queued.
std::size_t PulseOutput::Unqueued(std::size_t writable) const {
    const std::size_t queued = targetBytes_ > writable ? targetBytes_ - writable : 0;
    return queued >= queuedBytes_ ? 0 : std::min(writable, queuedBytes_ - queued);
}

bool PulseOutput::Fill(std::size_t bytes, bool first) {
    if (bytes == 0) return true;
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
    if (!PA_CONTEXT_IS_GOOD(Pulse()->pa_context_get_state(context))) out.client_.Lost();
    Pulse()->pa_threaded_mainloop_signal(out.loop_, 0);
}

void PulseOutput::OnStream(pa_stream* stream, void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    if (!PA_STREAM_IS_GOOD(Pulse()->pa_stream_get_state(stream))) out.client_.Lost();
    Pulse()->pa_threaded_mainloop_signal(out.loop_, 0);
}

// A buffer the mix does not send leaves the stream to run dry; the next Start sends one.
void PulseOutput::OnWrite(pa_stream* /*stream*/, std::size_t bytes, void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    if (!out.Fill(out.Unqueued(bytes), false)) out.dry_ = true;
}

// What was sent has played and nothing more came: corked if it stays so.
void PulseOutput::OnUnderflow(pa_stream* /*stream*/, void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    if (!out.dry_ || out.corked_) return;
    Pulse()->pa_context_rttime_restart(out.context_, out.quiet_,
                                       Pulse()->pa_rtclock_now() + kQuietUs);
}

void PulseOutput::OnQuiet(pa_mainloop_api* /*api*/, pa_time_event* /*timer*/, const timeval* /*at*/,
                          void* self) {
    auto& out = *static_cast<PulseOutput*>(self);
    if (!out.dry_ || out.corked_) return;
    out.Cork(true);
    out.client_.Corked();
}

}  // namespace bw
