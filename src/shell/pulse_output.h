#pragma once
// A playback stream on a PulseAudio-protocol server (PulseAudio itself or pipewire-pulse),
// over libpulse opened at run time. The stream runs dry when the mix has nothing to send,
// and is corked once it has stayed dry for a while: a corked stream costs the server
// nothing (PipeWire stops its graph for it), where a dry one keeps PipeWire's graph running.
#include <cstdint>
#include <vector>

struct pa_context;
struct pa_stream;
struct pa_mainloop_api;
struct timeval;
struct pa_time_event;
struct pa_threaded_mainloop;

namespace bw {

class PulseOutput {
  public:
    // Called on the stream's own thread (Mix also on Start's), with the stream's lock held.
    class Client {
      public:
        // Fills `bytes` of the buffer; whether to send it (false: the stream runs dry).
        // `first`: the first buffer of a Start.
        virtual bool Mix(std::uint8_t* buffer, int bytes, bool first) = 0;
        virtual void Corked() = 0;
        virtual void Lost() = 0;  // the server or the stream went away

      protected:
        ~Client() = default;
    };

    explicit PulseOutput(Client& client) : client_(client) {}
    ~PulseOutput();
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    // Connects to the server PULSE_SERVER names, or the default one, and opens a corked
    // mono 16-bit stream at `rate`; whether it did. Waits for the server: not on the
    // caller's thread. A stream open before is closed first.
    bool Open(int rate);
    // Closes the stream; the connection stays for the next Open while the server does.
    void Close();
    // Sends a first buffer and uncorks a stream that is corked or ran dry; any thread but
    // the stream's, holding no lock that Mix takes.
    void Start();

  private:
    static void OnContext(pa_context* context, void* self);
    static void OnStream(pa_stream* stream, void* self);
    static void OnWrite(pa_stream* stream, std::size_t bytes, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);
    static void OnQuiet(pa_mainloop_api* api, pa_time_event* timer, const timeval* at, void* self);
    bool Connect();
    bool OpenStream(int rate);
    void CloseStream();
    void Disconnect();
    std::size_t Unqueued(std::size_t writable) const;
    bool Fill(std::size_t bytes, bool first);
    void Cork(bool cork);

    Client& client_;
    pa_threaded_mainloop* loop_ = nullptr;  // from the first Open on
    // Under the loop's lock.
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    pa_time_event* quiet_ = nullptr;  // corks a stream that ran dry and stayed so
    bool corked_ = true;
    bool dry_ = false;  // the last buffer asked for was not sent
    std::size_t targetBytes_ = 0;  // the server's target length
    std::size_t queuedBytes_ = 0;  // the most the stream keeps queued
    std::vector<std::uint8_t> buffer_;
};

}  // namespace bw
