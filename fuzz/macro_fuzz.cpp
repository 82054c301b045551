// The macro file as its readers take it: the check, the macro manager's load with repair, its name
// list, a save of what was loaded, and talvaronctl's "macro check" and "macro show" on the same
// file. A valid file loads whole and saves back the same bytes (each name's 16th unit aside, which
// is always the terminator); an invalid or missing one loads as no macros and is replaced by a
// valid empty file; the tool judges the file as the check does and lists as many macros, each
// event under the name its "keys" table gives the key. A folder in the file's place is neither
// read nor replaced, by the manager or by the tool. A valid file is then edited as the macro
// manager does it (a new macro recorded with the last one's events and named, the first one
// deleted, a view of the name list following), saved, and the tool lists what the manager holds.
//
// Input: one byte of flags, then the file's bytes. Flags & 3: 0 takes the bytes as they stand (any
// size); otherwise they fill a whole 8804-byte image, its count brought within the 100 records and
// its checksum stored, so that most inputs are valid files whose records and names are all read.
// With flags & 3 == 1, bit 2 keeps the count as it came and bit 3 the checksum. Bit 4: no file
// at all, made by "talvaronctl macro new" when bit 5 is set too. Bit 6 (with bit 4): a folder in
// the file's place. Bit 7: the valid file is edited and saved.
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

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The key names of "talvaronctl keys" by key number: "NN VK E DC NAME", the name after the fourth field.
const std::vector<std::string>& KeyNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n(256);
        std::string out;
        FUZZ_CHECK(RunTool({"keys"}, out) == cli::kExitOk);
        for (const std::string& line : Lines(out)) {
            const unsigned number = std::stoul(line.substr(0, 2), nullptr, 16);
            std::size_t at = 0;
            for (int field = 0; field < 4 && at != std::string::npos; ++field) at = line.find(' ', at + (field ? 1 : 0));
            if (at != std::string::npos && number < n.size()) n[number] = line.substr(at + 1);
        }
        return n;
    }();
    return names;
}

// What "macro show" lists matches the records: the count, one line per macro, and every event of a
// key with a name under that name.
void CheckShown(const std::string& out, const MacroFileImage& image, std::size_t count) {
    const std::vector<std::string> lines = Lines(out);
    FUZZ_CHECK(lines.size() == count + 1 && lines[0] == "macros " + std::to_string(count));
    for (std::size_t i = 0; i < count; ++i) {
        const ButtonFunction& f = image.Records[i].Function;
        FUZZ_CHECK(lines[i + 1].rfind(std::to_string(i) + " \"", 0) == 0);
        std::size_t at = lines[i + 1].find(" events ");
        FUZZ_CHECK(at != std::string::npos);
        for (std::size_t e = 0; e < f.Count(); ++e) {
            const std::string& name = KeyNames()[f.Events[e]];
            if (name.empty()) continue;
            const std::string token = std::string(" ") + (f.IsPress(e) ? '+' : '-') + name;
            at = lines[i + 1].find(token, at);
            FUZZ_CHECK(at != std::string::npos);
            at += token.size();
        }
    }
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
        fuzz::WriteBytesTo(folder / "folder-in-its-place", fuzz::Bytes{0x50});
        fuzz::WriteBytesTo(folder / "folder-in-its-place-tool-writes", fuzz::Bytes{0x70});
        seed[0] = 2 | 0x80;
        fuzz::WriteBytesTo(folder / "three-macros-edited", seed);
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
    const bool blocked = noFile && (flags & 0x40);
    const bool valid = !noFile && check.problem == ImageProblem::None;

    const fs::path& folder = scratch.Fresh();
    const fs::path file = MacroFilePath(folder);
    fs::create_directories(file.parent_path());
    if (blocked) fs::create_directories(file);
    if (!noFile) {
        fuzz::WriteBytesTo(file, bytes);
    } else if (flags & 0x20) {
        std::string out;
        FUZZ_CHECK(RunTool({"macro", "new", PathToUtf8(file)}, out) == (blocked ? cli::kExitUsage : cli::kExitOk));
    }
    const bool made = noFile && (flags & 0x20) && !blocked;
    if (blocked) {
        // The tool cannot read it; the manager loads no macros and leaves it there.
        std::string out;
        FUZZ_CHECK(RunTool({"macro", "check", PathToUtf8(file)}, out) == cli::kExitUsage && out.empty());
        FUZZ_CHECK(RunTool({"macro", "show", PathToUtf8(file)}, out) == cli::kExitUsage && out.empty());
        MacroStore store;
        FUZZ_CHECK(!LoadMacroFile(store, file, true) && MacroCount(store) == 0 && store.Names.Count() == 0);
        FUZZ_CHECK(fs::is_directory(file));
        FUZZ_CHECK(!SaveMacroFile(store, file) && fs::is_directory(file));
        return 0;
    }

    // The tool reads the file as it lies, before the manager repairs it.
    std::string out;
    if (!noFile) {
        const int code = RunTool({"macro", "check", PathToUtf8(file)}, out);
        FUZZ_CHECK(code == (valid ? cli::kExitOk : cli::kExitInvalid));
        FUZZ_CHECK(out.rfind(valid ? "valid" : "invalid: ", 0) == 0);
        const int shown = RunTool({"macro", "show", PathToUtf8(file)}, out);
        FUZZ_CHECK(shown == code);
        if (valid) {
            MacroFileImage image;
            std::memcpy(&image, bytes.data(), sizeof image);
            CheckShown(out, image, check.count);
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
    // A name longer than a record holds is never found.
    FUZZ_CHECK(FindMacroByName(store, std::u16string(kMacroNameUnits + 1, u'x')) == -1);

    // Edited in the manager and saved: the tool lists what the manager holds.
    if (valid && (flags & 0x80)) {
        std::size_t viewRows = store.Names.Count();
        const std::size_t id = store.Names.Observe([&viewRows](const MacroNameList& list, const MacroNameList::Change& c) {
            using Kind = MacroNameList::ChangeKind;
            if (c.kind == Kind::Reset) viewRows = list.Count();
            if (c.kind == Kind::Added) ++viewRows;
            if (c.kind == Kind::Removed) --viewRows;
        });
        ButtonSlot slot{};
        const int row = NewMacro(store, slot);
        FUZZ_CHECK(row == (count < kMacroCapacity ? static_cast<int>(count) : -1));
        if (row >= 0) {
            ClearEvents(slot);
            if (count > 0) {
                const ButtonFunction& last = store.Image.Records[count - 1].Function;
                for (std::size_t e = 0; e < last.Count(); ++e) AppendEvent(slot, last.Events[e], last.IsPress(e));
            }
            FUZZ_CHECK(RenameMacro(store, slot, row, u"Recorded \"copy\""));
            FUZZ_CHECK(FindMacroByName(store, u"Recorded \"copy\"") <= row);
        }
        const std::size_t edited = MacroCount(store);
        if (edited > 0) {
            store.Names.Select(0);
            FUZZ_CHECK(DeleteMacro(store, 0) == (edited > 1 ? 0 : -1));
        }
        FUZZ_CHECK(viewRows == store.Names.Count() && store.Names.Count() == MacroCount(store));
        store.Names.Unobserve(id);
        FUZZ_CHECK(SaveMacroFile(store, file));
        FUZZ_CHECK(RunTool({"macro", "check", PathToUtf8(file)}, out) == cli::kExitOk);
        FUZZ_CHECK(RunTool({"macro", "show", PathToUtf8(file)}, out) == cli::kExitOk);
        CheckShown(out, store.Image, MacroCount(store));
    }
    return 0;
}
