#pragma once
// The private PulseAudio server of a Windows test under Wine, run by sound_server.sh beside
// the test, which asks it for what it needs (BW_SOUND_RIG names the folder of their requests
// and answers). Wine's winepulse finds the server through PULSE_SERVER.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace bw::test {

class SoundRig {
  public:
    // Whether the test runs beside sound_server.sh.
    static bool Present();

    void Start();
    void Stop();
    void StartRecording();
    std::vector<std::int16_t> StopRecording();
    // The applications with a stream on the sink.
    std::vector<std::string> Streams();
    // How often each thread of the process named `name` (Linux's thread ids) has slept.
    std::map<long, long> Sleeps(const std::string& name);

  private:
    std::string Ask(const std::string& request);
    std::filesystem::path recording_;
};

}  // namespace bw::test
