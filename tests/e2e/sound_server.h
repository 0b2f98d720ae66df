#pragma once
// A real sound server for the tests, started by the test in a private runtime folder: a
// PulseAudio server with a null sink, and recordings of what reaches that sink (parec on
// its monitor). The program finds it through PULSE_SERVER.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/sound_match.h"

namespace bw::e2e {

class PulseServer {
  public:
    static constexpr int kRate = kRecordingRate;

    explicit PulseServer(const std::filesystem::path& dir);  // not started yet
    ~PulseServer();
    PulseServer(const PulseServer&) = delete;
    PulseServer& operator=(const PulseServer&) = delete;

    void Start();  // throws unless the server answers within ten seconds
    void Stop();   // a frozen server too
    // Stops the server's process where it stands (SIGSTOP): its socket still takes
    // connections, and nothing answers them. Thaw lets it go on.
    void Freeze();
    void Thaw();
    int Pid() const { return server_; }
    // What PULSE_SERVER says to reach it.
    std::string Address() const;
    // The environment entries a client of this server needs.
    std::vector<std::string> ClientEnvironment() const;

    // The streams playing on the server, from `pactl list sink-inputs`.
    struct Stream {
        std::string application;  // the client's application.name
        bool corked = false;
    };
    std::vector<Stream> Streams() const;
    // Whether the stream of the client named `application` is corked; none: no such stream.
    std::optional<bool> Corked(const std::string& application) const;

    void StartRecording();
    std::vector<std::int16_t> Recorded() const;  // so far, recording on
    std::vector<std::int16_t> StopRecording();

  private:
    std::filesystem::path dir_;
    int server_ = -1;
    int keepAlive_ = -1;
    int recorder_ = -1;
    int recordings_ = 0;
};

// Writes a WAV of `frames` frames of silence, mono 16-bit at PulseServer::kRate, to `path`:
// a sound that keeps an output busy and leaves nothing in a recording.
std::filesystem::path WriteSilentWav(const std::filesystem::path& path, int frames);

}  // namespace bw::e2e
