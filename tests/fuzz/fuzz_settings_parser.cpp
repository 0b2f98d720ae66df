// Drives the settings file's parser and rewriter with arbitrary file contents, taken as
// they come and again as UTF-16LE after a byte-order mark (a file from regedit). Besides
// the sanitizers it checks what the store promises: lines come back exactly as they were,
// a write reads back, keeps the file's encoding and changes no other value.
#include <cstdint>
#include <cstdlib>
#include <optional>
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

// The file-level functions over any bytes: a write reads back in the file's own encoding,
// a UTF-16 file's whole units survive decoding, and no other value changes.
void CheckFile(std::string_view file) {
    const bw::RegFileText before(file);
    const bool utf16 = before.Encoding() == bw::RegEncoding::Utf16Le;
    if (utf16 && file.size() % 2 == 0)
        Check(bw::EncodeRegText(before.Text(), bw::RegEncoding::Utf16Le) == file);
    const std::string written = bw::SetRegFileValue(file, kKey, kWritten, "-1234");
    const bw::RegFileText after(written);
    Check(after.Encoding() == before.Encoding());
    Check(after.Text() ==
          bw::SetRegValue(before.Text(), kKey, kWritten, "-1234", utf16 ? "\r\n" : "\n"));
    Check(bw::ReadRegInteger(written, kKey, "hiscorea", 0) == -1234);
    for (std::string_view name : kOthers) {
        const auto was = bw::FindRegValueIn(before.Text(), kKey, name);
        const auto is = bw::FindRegValueIn(after.Text(), kKey, name);
        Check(SameValue(was ? &*was : nullptr, is ? &*is : nullptr));
    }
    Check(bw::SetRegFileValue(written, kKey, kWritten, "-1234") == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = bw::ParseRegText(text);
    const std::string joined = Join(lines);
    Check(joined == text || joined == std::string(text) + '\n');
    for (const auto& l : lines) {
        int value = 0;
        if (l.kind == bw::RegLine::Kind::StringValue) bw::ParseStoredInteger(l.text, value);
    }

    const std::string rewritten = bw::SetRegValue(text, kKey, kWritten, "-1234");
    const auto after = bw::ParseRegText(rewritten);
    const bw::RegLine* written = bw::FindRegValue(after, kKey, "hiscorea");
    Check(written && written->kind == bw::RegLine::Kind::StringValue && written->text == "-1234");
    for (std::string_view key : {kKey, kOtherKey})
        for (std::string_view name : kOthers) {
            Check(
                SameValue(bw::FindRegValue(lines, key, name), bw::FindRegValue(after, key, name)));
            const std::optional<bw::RegLine> direct = bw::FindRegValueIn(text, key, name);
            Check(SameValue(bw::FindRegValue(lines, key, name), direct ? &*direct : nullptr));
        }
    Check(SameValue(bw::FindRegValue(lines, kOtherKey, kWritten),
                    bw::FindRegValue(after, kOtherKey, kWritten)));
    Check(bw::SetRegValue(rewritten, kKey, kWritten, "-1234") == rewritten);

    CheckFile(text);
    CheckFile("\xFF\xFE" + std::string(text));
    return 0;
}
