#pragma once
// libpulse, opened at run time on first need by the sound layer: the program runs where it
// is missing (and then plays through SDL alone).
#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

namespace bw::pulse {

// clang-format off
#define BW_PULSE_CALLS(X)                                                                   \
    X(pa_threaded_mainloop_new) X(pa_threaded_mainloop_free) X(pa_threaded_mainloop_start)  \
    X(pa_threaded_mainloop_stop) X(pa_threaded_mainloop_lock) X(pa_threaded_mainloop_unlock)\
    X(pa_threaded_mainloop_wait) X(pa_threaded_mainloop_signal)                             \
    X(pa_threaded_mainloop_get_api) X(pa_threaded_mainloop_set_name)                        \
    X(pa_context_new) X(pa_context_unref) X(pa_context_set_state_callback)                  \
    X(pa_context_connect) X(pa_context_disconnect) X(pa_context_get_state)                  \
    X(pa_stream_new) X(pa_stream_unref) X(pa_stream_set_state_callback)                     \
    X(pa_stream_set_write_callback) X(pa_stream_set_underflow_callback)                     \
    X(pa_stream_connect_playback) X(pa_stream_disconnect) X(pa_stream_get_state)            \
    X(pa_stream_writable_size) X(pa_stream_write) X(pa_stream_cork) X(pa_operation_unref)      \
    X(pa_context_rttime_new) X(pa_context_rttime_restart) X(pa_rtclock_now)                 \
    X(pa_stream_get_buffer_attr)
// clang-format on

#define BW_POINTER(f) decltype(&::f) f = nullptr;
struct Api {
    BW_PULSE_CALLS(BW_POINTER)
};
#undef BW_POINTER

// libpulse's functions, or null when libpulse.so.0 cannot be opened. The first call opens it.
const Api* Pulse();

}  // namespace bw::pulse
