/*
 * Runs a private PulseAudio server with a null sink, so that what programs play can be recorded
 * and their streams inspected without a sound card. The server, the pacat stream that keeps the
 * sink running and the parec recorder are child processes, whose pids are held in members with -1
 * meaning none. Start must come before recording or listing streams, since the helpers connect to
 * its socket. Recordings go to numbered raw files in the server's folder and are read back as
 * samples.
 */
#include "e2e/sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/private_home.h"

namespace bw::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The child gets envStore as its whole environment, nothing from the caller's. Output is truncated
// on each run while errors append, so one log gathers every attempt. The caller owns the returned
// pid and must wait for it.
int spawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& envStore,
              const fs::path& out, const fs::path& err) {
    std::vector<char*> args, env;
    // These pointers borrow from the caller's strings, which outlive the spawn call; both arrays
    // must end in a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : envStore) env.push_back(const_cast<char*>(e.c_str()));
    args.push_back(nullptr);
    env.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    if (failed) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

void stop(int& pid) {
    // Besides making a second stop harmless, this keeps -1 away from kill, which would signal
    // every process the user may signal.
    if (pid < 0) return;
    ::kill(pid, SIGCONT);  // a stopped process would hold the SIGTERM until then
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    // The pid is already reaped and may be reused, so it must not be signalled again.
    pid = -1;
}

}  // namespace

PulseServer::PulseServer(const fs::path& dir) : dir_(dir) {
    test::PrivateHome home(dir_);  // the server's own home and runtime folder
}

PulseServer::~PulseServer() {
    Stop();
}

std::vector<std::string> PulseServer::ClientEnvironment() const {
    // PULSE_SERVER must stay last, because Start drops the last entry for the server itself.
    return {"PATH=/usr/bin:/bin", "HOME=" + (dir_ / "home").string(),
            "XDG_RUNTIME_DIR=" + (dir_ / "runtime").string(), "PULSE_SERVER=" + Address()};
}

std::string PulseServer::Address() const {
    return "unix:" + (dir_ / "runtime" / "pulse" / "native").string();
}

void PulseServer::Start() {
    if (server_ >= 0) return;
    std::vector<std::string> env = ClientEnvironment();
    env.pop_back();  // the server makes the socket
    // With -n no default script is loaded, so the sink and the socket come from the two modules
    // named here. The idle time of -1 keeps the server up without clients.
    server_ =
        spawnWith({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                   "-L", "module-native-protocol-unix", "-L", "module-null-sink sink_name=bw_sink"},
                  env, "/dev/null", dir_ / "server.log");
    // Polls until pactl gets an answer, with 50 ms between tries, so the wait is about ten seconds
    // at least before it gives up.
    for (int i = 0; i < 200; ++i) {
        const int pid =
            spawnWith({"pactl", "info"}, ClientEnvironment(), "/dev/null", dir_ / "pactl.log");
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
        if (i == 199) throw std::runtime_error("the PulseAudio server did not answer");
        std::this_thread::sleep_for(50ms);
    }
    // An idle null sink wakes every two seconds, and takes up a new stream only then (a
    // sound card's sink takes it up at once): a silent stream, once taken up, keeps it
    // running at a sound card's pace.
    keepAlive_ = spawnWith({"pacat", "--playback", "--raw", "--format=s16le", "--rate=22050",
                            "--channels=1", "--latency-msec=20", "/dev/zero"},
                           ClientEnvironment(), "/dev/null", dir_ / "pacat.log");
    // Longer than the sink's two-second wake interval, so the silent stream has been taken up
    // before a test plays anything.
    std::this_thread::sleep_for(2500ms);
}

void PulseServer::Stop() {
    // The recorder and the silent stream are clients of the server, so they end before it does.
    stop(recorder_);
    stop(keepAlive_);
    stop(server_);
}

void PulseServer::Freeze() {
    // A stopped server keeps its sockets open, so clients meet silence rather than a
    // disconnection. Stop still works in this state, as it continues each process first.
    if (server_ >= 0) ::kill(server_, SIGSTOP);
}

void PulseServer::Thaw() {
    if (server_ >= 0) ::kill(server_, SIGCONT);
}

std::vector<PulseServer::Stream> PulseServer::Streams() const {
    const fs::path listing = dir_ / "sink-inputs.txt";
    // The environment sets no locale, so pactl prints the untranslated labels matched below.
    const int pid = spawnWith({"pactl", "list", "sink-inputs"}, ClientEnvironment(), listing,
                              dir_ / "pactl.log");
    ::waitpid(pid, nullptr, 0);
    // Each stream's "Corked:" comes before its properties, the client's name among them.
    std::ifstream in(listing);
    std::vector<Stream> streams;
    const std::string name = "application.name = \"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Sink Input #", 0) == 0) streams.emplace_back();
        // Lines ahead of the first stream's header have no entry to fill.
        if (streams.empty()) continue;
        if (const auto at = line.find("Corked: "); at != std::string::npos)
            streams.back().corked = line.compare(at + 8, 3, "yes") == 0;
        if (const auto at = line.find(name); at != std::string::npos)
            streams.back().application =
                line.substr(at + name.size(), line.rfind('"') - at - name.size());
    }
    return streams;
}

// The first stream of that name decides. No such stream gives nullopt, which is distinct from a
// stream that is playing.
std::optional<bool> PulseServer::Corked(const std::string& application) const {
    for (const Stream& s : Streams())
        if (s.application == application) return s.corked;
    return std::nullopt;
}

void PulseServer::StartRecording() {
    stop(recorder_);
    // A fresh number for each recording leaves the earlier files in place; Recorded reads the
    // latest.
    const fs::path file = dir_ / ("recording-" + std::to_string(++recordings_) + ".raw");
    recorder_ = spawnWith({"parec", "-d", "bw_sink.monitor", "--raw", "--format=s16le",
                           "--rate=" + std::to_string(kRate), "--channels=1", "--latency-msec=20"},
                          ClientEnvironment(), file, dir_ / "parec.log");
    std::this_thread::sleep_for(300ms);  // connected and recording
}

std::vector<std::int16_t> PulseServer::StopRecording() {
    // Waits for parec to exit, so the file is complete before it is read.
    stop(recorder_);
    return Recorded();
}

// Also usable while recording, returning what parec has written so far. A file that can't be
// opened gives an empty result, and half a sample at the end is dropped.
std::vector<std::int16_t> PulseServer::Recorded() const {
    const fs::path file = dir_ / ("recording-" + std::to_string(recordings_) + ".raw");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    return samples;
}

fs::path WriteSilentWav(const fs::path& path, int frames) {
    std::ofstream out(path, std::ios::binary);
    const auto put = [&out](std::uint32_t v, int bytes) {
        // Lowest byte first, as WAV requires: put(16, 4) writes 16, 0, 0, 0.
        for (int i = 0; i < bytes; ++i) out.put(char((v >> (8 * i)) & 0xff));
    };
    constexpr std::uint32_t kRate = PulseServer::kRate;
    const std::uint32_t data = std::uint32_t(frames) * 2;
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 100 frames make 200 data bytes, a size of
    // 236 and a file of 244.
    put(36 + data, 4);
    out.write("WAVEfmt ", 8);
    // PCM, one channel, the rate, bytes per second, 2 bytes per frame, 16 bits per sample.
    put(16, 4), put(1, 2), put(1, 2), put(kRate, 4), put(kRate * 2, 4), put(2, 2), put(16, 2);
    out.write("data", 4);
    put(data, 4);
    for (std::uint32_t i = 0; i < data; ++i) out.put(0);
    return path;
}

}  // namespace bw::e2e
