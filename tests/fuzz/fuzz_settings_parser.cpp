// Drives the settings file's parser and rewriter with arbitrary file contents. Besides the
// sanitizers it checks what the store promises: lines come back exactly as they were, a
// write reads back, and it changes no other value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "store/reg_text.h"

namespace {

constexpr std::string_view kKey = "HKEY_CURRENT_USER\\Software\\Quillmoss\\Brindlewick";
constexpr std::string_view kOtherKey = "HKEY_CURRENT_USER\\Software\\Other";
constexpr std::string_view kWritten = "HiScoreA";
constexpr std::string_view kOthers[] = {"HiscoreB", "SoundMode", "FirstRun", "X"};

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG, and the fuzzer
// records the input as a crash.
void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Join(const std::vector<bw::RegLine>& lines) {
    std::string out;
    for (const auto& l : lines) out += l.raw + '\n';
    return out;
}

// Two missing values are equal, and a missing one differs from a present one. The raw line is not
// compared.
bool SameValue(const bw::RegLine* a, const bw::RegLine* b) {
    if (!a || !b) return a == b;
    return a->kind == b->kind && a->text == b->text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = bw::ParseRegText(text);
    const std::string joined = Join(lines);
    // Join ends every line with a newline, so "a\nb" comes back as "a\nb\n"; that one added
    // newline is the only difference allowed.
    Check(joined == text || joined == std::string(text) + '\n');
    for (const auto& l : lines) {
        int value = 0;
        // The result is not checked; the call is there for the sanitizers.
        if (l.kind == bw::RegLine::Kind::StringValue) bw::ParseStoredInteger(l.text, value);
    }

    const std::string rewritten = bw::SetRegValue(text, kKey, kWritten, "-1234");
    const auto after = bw::ParseRegText(rewritten);
    // Looked up in lower case on purpose: names have to match without regard to case.
    const bw::RegLine* written = bw::FindRegValue(after, kKey, "hiscorea");
    Check(written && written->kind == bw::RegLine::Kind::StringValue && written->text == "-1234");
    for (std::string_view key : {kKey, kOtherKey})
        for (std::string_view name : kOthers) {
            Check(
                SameValue(bw::FindRegValue(lines, key, name), bw::FindRegValue(after, key, name)));
            // Searching the text directly must agree with parsing it first and then searching the
            // lines.
            const std::optional<bw::RegLine> direct = bw::FindRegValueIn(text, key, name);
            Check(SameValue(bw::FindRegValue(lines, key, name), direct ? &*direct : nullptr));
        }
    // The written name under another key must stay as it was, which fails if a write ignores the
    // key.
    Check(SameValue(bw::FindRegValue(lines, kOtherKey, kWritten),
                    bw::FindRegValue(after, kOtherKey, kWritten)));
    // Writing the same value again must not change a byte.
    Check(bw::SetRegValue(rewritten, kKey, kWritten, "-1234") == rewritten);
    return 0;
}
