// The macro file as its readers take it: the check, the macro manager's load with repair, its name
// list, a save of what was loaded, and talvaronctl's "macro check" and "macro show" on the same
// file. A valid file loads whole and saves back the same bytes (each name's 16th unit aside, which
// is always the terminator); an invalid or missing one loads as no macros and is replaced by a
// valid empty file; the tool judges the file as the check does and lists as many macros.
//
// Input: one byte of flags, then the file's bytes. Flags & 3: 0 takes the bytes as they stand (any
// size); otherwise they fill a whole 8804-byte image, its count brought within the 100 records and
// its checksum stored, so that most inputs are valid files whose records and names are all read.
// With flags & 3 == 1, bit 2 keeps the count as it came and bit 3 the checksum. Bit 4: no file
// at all, made by "talvaronctl macro new" when bit 5 is set too.
#include <cstring>
#include <sstream>

#include "cli/cli.h"
#include "fuzz_support.h"
#include "macros/macro_store.h"
#include "macros/setup_form.h"
#include "platform/files.h"
#include "platform/text.h"

namespace fs = std::filesystem;
using namespace talvaron;

namespace {

fuzz::Scratch scratch("macro_fuzz");

int RunTool(const std::vector<std::string>& args, std::string& out) {
    std::ostringstream o, e;
    const int code = cli::RunCli(args, o, e);
    out = o.str();
    return code;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files in a scratch folder: each save is still an atomic replace, without waiting for the disk.
    SetFlushBeforeReplace(false);
    fuzz::SeedMode([](const fs::path& folder) {
        // Three macros with names and events, as a full image; the same with a wrong checksum kept;
        // an empty image; a short file; no file.
        MacroStore store;
        ButtonSlot slot{};
        for (int i = 0; i < 3; ++i) {
            NewMacro(store, slot);
            RenameMacro(store, slot, i, u"Macro " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
            for (int k = 0; k <= i; ++k) {
                AppendEvent(slot, static_cast<std::uint8_t>(4 + k), true);
                AppendEvent(slot, static_cast<std::uint8_t>(4 + k), false);
            }
            StoreMacro(store, i, slot);
        }
        store.Image.Checksum = MacroFileChecksum(store.Image);
        const auto image = BytesOf(store.Image);
        fuzz::Bytes seed = {2};
        seed.insert(seed.end(), image.begin(), image.end());
        fuzz::WriteBytesTo(folder / "three-macros", seed);
        seed[0] = 1 | 8;
        fuzz::WriteBytesTo(folder / "three-macros-checksum-kept", seed);
        fuzz::WriteBytesTo(folder / "empty-image", fuzz::Bytes{3});
        fuzz::WriteBytesTo(folder / "short-file", fuzz::Bytes{0, 1, 0, 2});
        fuzz::WriteBytesTo(folder / "made-by-the-tool", fuzz::Bytes{0x30});
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    fuzz::Bytes bytes(data + 1, data + size);
    const int shape = flags & 3;
    if (shape != 0) {
        bytes.resize(kMacroFileSize);
        MacroFileImage image;
        std::memcpy(&image, bytes.data(), sizeof image);
        if (shape != 1 || !(flags & 4)) image.Count = static_cast<std::uint16_t>(image.Count.Get() % (kMacroCapacity + 1));
        if (shape != 1 || !(flags & 8)) image.Checksum = MacroFileChecksum(image);
        std::memcpy(bytes.data(), &image, sizeof image);
    }
    const ImageCheck check = CheckMacroFileBytes(bytes);
    FUZZ_CHECK(check.size == bytes.size());
    FUZZ_CHECK((check.problem == ImageProblem::WrongSize) == (bytes.size() != kMacroFileSize));
    const bool noFile = flags & 0x10;
    const bool valid = !noFile && check.problem == ImageProblem::None;

    const fs::path& folder = scratch.Fresh();
    const fs::path file = MacroFilePath(folder);
    fs::create_directories(file.parent_path());
    if (!noFile) {
        fuzz::WriteBytesTo(file, bytes);
    } else if (flags & 0x20) {
        std::string out;
        FUZZ_CHECK(RunTool({"macro", "new", PathToUtf8(file)}, out) == cli::kExitOk);
    }
    const bool made = noFile && (flags & 0x20);

    // The tool reads the file as it lies, before the manager repairs it.
    std::string out;
    if (!noFile) {
        const int code = RunTool({"macro", "check", PathToUtf8(file)}, out);
        FUZZ_CHECK(code == (valid ? cli::kExitOk : cli::kExitInvalid));
        FUZZ_CHECK(out.rfind(valid ? "valid" : "invalid: ", 0) == 0);
        const int shown = RunTool({"macro", "show", PathToUtf8(file)}, out);
        FUZZ_CHECK(shown == code);
        if (valid) {
            FUZZ_CHECK(out.rfind("macros " + std::to_string(check.count) + "\n", 0) == 0);
            std::size_t lines = 0;
            for (char c : out) lines += c == '\n';
            FUZZ_CHECK(lines == check.count + 1u);
        }
    }

    MacroStore store;
    FUZZ_CHECK(LoadMacroFile(store, file, true) == (valid || made));
    const std::size_t count = MacroCount(store);
    FUZZ_CHECK(count == (valid ? check.count : 0u));
    FUZZ_CHECK(store.Names.Count() == count);
    // Read, or replaced by a valid empty file.
    const fuzz::Bytes after = fuzz::ReadBytesFrom(file);
    FUZZ_CHECK(CheckMacroFileBytes(after).problem == ImageProblem::None);
    if (!valid) FUZZ_CHECK(CheckMacroFileBytes(after).count == 0);

    // The manager's list and the texts a button with one of the macros shows.
    for (std::size_t i = 0; i < count; ++i) {
        const ButtonSlot& record = store.Image.Records[i];
        const std::u16string name = record.MacroName();
        FUZZ_CHECK(name.size() < kMacroNameUnits + 1);
        FUZZ_CHECK(store.Names.Row(i) == name);
        const int found = FindMacroByName(store, name);
        FUZZ_CHECK(found >= 0 && found <= static_cast<int>(i));
        FUZZ_CHECK(store.Names.Row(static_cast<std::size_t>(found)) == name);
        FUZZ_CHECK(AssignmentText(kSetupMacro, record) == name);
        // Picked in the manager and stored back unchanged.
        store.Names.Select(static_cast<int>(i));
        FUZZ_CHECK(store.Names.HasValidSelection());
        const ButtonSlot working = record;
        FUZZ_CHECK(StoreMacro(store, static_cast<int>(i), working));
    }

    // Saved as loaded: the same bytes but for each name's terminator.
    if (valid) {
        FUZZ_CHECK(SaveMacroFile(store, file));
        const fuzz::Bytes saved = fuzz::ReadBytesFrom(file);
        FUZZ_CHECK(saved.size() == kMacroFileSize);
        MacroFileImage expected;
        std::memcpy(&expected, bytes.data(), sizeof expected);
        for (std::size_t i = 0; i < count; ++i) {
            expected.Records[i].Name[2 * kMacroNameUnits] = 0;
            expected.Records[i].Name[2 * kMacroNameUnits + 1] = 0;
        }
        expected.Checksum = MacroFileChecksum(expected);
        FUZZ_CHECK(std::memcmp(saved.data(), &expected, sizeof expected) == 0);
        MacroStore again;
        FUZZ_CHECK(LoadMacroFile(again, file, true) && MacroCount(again) == count);
    }
    return 0;
}
