/*
 * Exchanges files with a script in one shared folder: a request is put there, then its answer is
 * awaited, read and deleted. The calls share one request name and one answer name, so they must
 * run one at a time. Recorded samples come straight from the file the script named.
 */
#include "sound_rig.h"

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace bw::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path Folder() {
    const char* dir = std::getenv("BW_SOUND_RIG");
    // An unset or empty variable both give an empty path, which Present reports as no rig.
    return dir ? fs::path(dir) : fs::path();
}

}  // namespace

bool SoundRig::Present() {
    return !Folder().empty();
}

// A request is written whole and then renamed into place, so the script never reads half.
std::string SoundRig::Ask(const std::string& request) {
    const fs::path dir = Folder();
    const fs::path answer = dir / "answer";
    // An answer left by a request that timed out would otherwise pass for this one's.
    fs::remove(answer);
    // The unnamed stream closes as this statement ends, flushing the text before the rename.
    std::ofstream(dir / "request.tmp") << request;
    fs::rename(dir / "request.tmp", dir / "request");
    // Waits at least 30 s (1500 x 20 ms) before giving up.
    for (int i = 0; i < 1500 && !fs::exists(answer); ++i) std::this_thread::sleep_for(20ms);
    std::ifstream in(answer);
    if (!in) throw std::runtime_error("the sound rig did not answer " + request);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    fs::remove(answer);
    return text.str();
}

void SoundRig::Start() {
    if (Ask("start").rfind("ok", 0) != 0)
        throw std::runtime_error("the sound server did not start");
}

void SoundRig::Stop() {
    Ask("stop");
}

void SoundRig::StartRecording() {
    std::string name = Ask("record");
    // With nothing but line ends, npos + 1 wraps to 0 and the name becomes empty.
    name.erase(name.find_last_not_of("\r\n") + 1);
    recording_ = Folder() / name;
}

std::vector<std::int16_t> SoundRig::StopRecording() {
    Ask("stop-record");
    std::ifstream in(recording_, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t v; in.read(reinterpret_cast<char*>(&v), sizeof v);) samples.push_back(v);
    return samples;
}

std::vector<std::string> SoundRig::Streams() {
    std::istringstream lines(Ask("inputs"));
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) names.push_back(line);
    return names;
}

std::map<long, long> SoundRig::Sleeps(const std::string& name) {
    std::istringstream lines(Ask("threads " + name));
    std::map<long, long> sleeps;
    for (long id = 0, count = 0; lines >> id >> count;) sleeps[id] = count;
    return sleeps;
}

}  // namespace bw::test
