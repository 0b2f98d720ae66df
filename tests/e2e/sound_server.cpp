#include "e2e/sound_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "support/private_home.h"

namespace bw::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

int spawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& envStore,
              const fs::path& out, const fs::path& err) {
    std::vector<char*> args, env;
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
    if (pid < 0) return;
    ::kill(pid, SIGCONT);  // a stopped process would hold the SIGTERM until then
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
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
    server_ =
        spawnWith({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
                   "-L", "module-native-protocol-unix", "-L", "module-null-sink sink_name=bw_sink"},
                  env, "/dev/null", dir_ / "server.log");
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
    std::this_thread::sleep_for(2500ms);
}

void PulseServer::Stop() {
    stop(recorder_);
    stop(keepAlive_);
    stop(server_);
}

void PulseServer::Freeze() {
    if (server_ >= 0) ::kill(server_, SIGSTOP);
}

void PulseServer::Thaw() {
    if (server_ >= 0) ::kill(server_, SIGCONT);
}

std::vector<PulseServer::Stream> PulseServer::Streams() const {
    const fs::path listing = dir_ / "sink-inputs.txt";
    const int pid = spawnWith({"pactl", "list", "sink-inputs"}, ClientEnvironment(), listing,
                              dir_ / "pactl.log");
    ::waitpid(pid, nullptr, 0);
    // Each stream's "Corked:" comes before its properties, the client's name among them.
    std::ifstream in(listing);
    std::vector<Stream> streams;
    const std::string name = "application.name = \"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Sink Input #", 0) == 0) streams.emplace_back();
        if (streams.empty()) continue;
        if (const auto at = line.find("Corked: "); at != std::string::npos)
            streams.back().corked = line.compare(at + 8, 3, "yes") == 0;
        if (const auto at = line.find(name); at != std::string::npos)
            streams.back().application =
                line.substr(at + name.size(), line.rfind('"') - at - name.size());
    }
    return streams;
}

std::optional<bool> PulseServer::Corked(const std::string& application) const {
    for (const Stream& s : Streams())
        if (s.application == application) return s.corked;
    return std::nullopt;
}

void PulseServer::StartRecording() {
    stop(recorder_);
    const fs::path file = dir_ / ("recording-" + std::to_string(++recordings_) + ".raw");
    recorder_ = spawnWith({"parec", "-d", "bw_sink.monitor", "--raw", "--format=s16le",
                           "--rate=" + std::to_string(kRate), "--channels=1", "--latency-msec=20"},
                          ClientEnvironment(), file, dir_ / "parec.log");
    std::this_thread::sleep_for(300ms);  // connected and recording
}

std::vector<std::int16_t> PulseServer::StopRecording() {
    stop(recorder_);
    return Recorded();
}

std::vector<std::int16_t> PulseServer::Recorded() const {
    const fs::path file = dir_ / ("recording-" + std::to_string(recordings_) + ".raw");
    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    return samples;
}

std::vector<std::int16_t> LoadSound(const fs::path& wav) {
    std::ifstream in(wav, std::ios::binary);
    in.seekg(44);  // the files have the plain 44-byte header
    std::vector<std::int16_t> samples;
    for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    return samples;
}

namespace {

// Every `kStep` samples averaged into one: the sounds lie mostly below half their rate,
// and the correlation costs a quarter.
constexpr std::size_t kStep = 2;

std::vector<double> decimated(const std::vector<std::int16_t>& s, std::size_t from,
                              std::size_t to) {
    std::vector<double> out;
    for (std::size_t i = from; i + kStep <= to; i += kStep) {
        double sum = 0;
        for (std::size_t k = 0; k < kStep; ++k) sum += s[i + k];
        out.push_back(sum / kStep);
    }
    return out;
}

}  // namespace

namespace {

// The normalised correlation of `t` with the recording at `o`, at the full rate.
double scoreAt(const std::vector<std::int16_t>& rec, const std::vector<std::int16_t>& sound,
               std::size_t start, std::size_t n, long o) {
    if (o < 0 || std::size_t(o) + n > rec.size()) return 0;
    double dot = 0, rr = 0, tt = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double r = rec[std::size_t(o) + i], t = sound[start + i];
        dot += r * t;
        rr += r * r;
        tt += t * t;
    }
    return rr > 0 && tt > 0 ? dot / std::sqrt(rr * tt) : 0;
}

}  // namespace

std::vector<long> FindSound(const std::vector<std::int16_t>& recording,
                            const std::vector<std::int16_t>& sound, double minScore) {
    int peak = 0;
    for (std::int16_t v : sound) peak = std::max(peak, std::abs(int(v)));
    std::size_t start = 0;
    while (start < sound.size() && std::abs(int(sound[start])) < peak / 4) ++start;
    const std::size_t length = std::min<std::size_t>(PulseServer::kRate / 4, sound.size() - start);
    const std::vector<double> t = decimated(sound, start, start + length);
    const std::vector<double> rec = decimated(recording, 0, recording.size());
    const std::size_t n = t.size();
    double tt = 0;
    for (double v : t) tt += v * v;
    std::vector<long> found;
    if (rec.size() < n || tt == 0) return found;
    // Candidates on the decimated signals, where a sample's phase is lost (the jingle's high
    // notes score 1 at the right sample and below 0.7 one sample off, and a repeated note
    // may score better on the decimated signals), each settled at the full rate nearby.
    const auto settle = [&](long candidate) {
        const long from = candidate * long(kStep);
        long at = from;
        double best = 0;
        for (long k = from - 400; k <= from + 400; ++k)
            if (const double score = scoreAt(recording, sound, start, length, k); score > best) {
                best = score;
                at = k;
            }
        if (best >= minScore) found.push_back(at - long(start));
    };
    constexpr double kCandidate = 0.5;
    double energy = 0;  // of the recording's window
    for (std::size_t i = 0; i < n; ++i) energy += rec[i] * rec[i];
    long best = -1;
    double bestScore = 0;
    for (std::size_t o = 0; o + n <= rec.size(); ++o) {
        if (o > 0) energy += rec[o + n - 1] * rec[o + n - 1] - rec[o - 1] * rec[o - 1];
        double score = 0;
        if (energy > tt * 1e-3) {  // not silence
            double dot = 0;
            for (std::size_t i = 0; i < n; ++i) dot += t[i] * rec[o + i];
            score = dot / std::sqrt(energy * tt);
        }
        if (score >= kCandidate && score > bestScore) {
            best = long(o);
            bestScore = score;
        }
        if (best >= 0 && long(o) > best + long(n)) {  // the stretch of this match is over
            settle(best);
            best = -1;
            bestScore = 0;
        }
    }
    if (best >= 0) settle(best);
    return found;
}

double OnsetEdge(const std::vector<std::int16_t>& rec, long at) {
    constexpr int kQuiet = 100;  // the mix's sounds peak near 5500 at the sink
    const long quietRun = PulseServer::kRate / 100;
    const auto loudest = [&](long from, long n) {
        int peak = 0;
        for (long i = from; i < std::min<long>(from + n, long(rec.size())); ++i)
            peak = std::max(peak, std::abs(int(rec[i])));
        return peak;
    };
    long quiet = 0;
    for (long i = std::max(0L, at - 400); i < std::min<long>(at + 400, long(rec.size())); ++i) {
        if (std::abs(int(rec[i])) <= kQuiet) {
            ++quiet;
            continue;
        }
        if (quiet >= quietRun)
            return double(loudest(i, PulseServer::kRate / 2000)) /
                   loudest(i, PulseServer::kRate / 10);
        quiet = 0;
    }
    return -1;
}

}  // namespace bw::e2e
