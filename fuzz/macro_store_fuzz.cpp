// The macro store: a macro file made from any bytes is loaded with repair, then a sequence of
// store operations decoded from the rest of the input runs on it (new, rename, delete, record
// events, select, save, reload, a view that stops and starts following the name list). After every
// step the name list matches the records and a view that follows the list's changes shows what the
// list holds; a reload gives back exactly what was saved; a file that was refused is replaced by a
// valid empty one; a macro file that is there but cannot be read is left alone.
//
// Input: one byte of flags; bit 0: a macro file is written first, its length in the next two
// bytes (little-endian); bit 1: that file is made 8804 bytes long with its count at most 100 and
// its checksum stored, so that valid files with any contents are reached; bit 2 (without bit 0):
// a folder stands where the file would be, so that it cannot be read nor replaced. The remaining
// bytes are the operations.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "fuzz_support.h"
#include "platform/files.h"
#include "macros/macro_store.h"

namespace fs = std::filesystem;
using namespace talvaron;

namespace {

fuzz::Scratch scratch("macro_store_fuzz");

bool SameImage(const MacroFileImage& a, const MacroFileImage& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckList(const MacroStore& store) {
    const std::size_t count = MacroCount(store);
    FUZZ_CHECK(store.Image.Count.Get() <= kMacroCapacity);
    FUZZ_CHECK(store.Names.Count() == count);
    for (std::size_t i = 0; i < count; ++i) FUZZ_CHECK(store.Names.Row(i) == store.Image.Records[i].MacroName());
    FUZZ_CHECK(store.Names.Selected() == -1 || store.Names.HasValidSelection());
    // Each name is found, at its own row or at an earlier one of the same name; a name longer
    // than a record holds never is.
    for (std::size_t i = 0; i < count; ++i) {
        const int found = FindMacroByName(store, store.Names.Row(i));
        FUZZ_CHECK(found >= 0 && found <= static_cast<int>(i) && store.Names.Row(static_cast<std::size_t>(found)) == store.Names.Row(i));
    }
    FUZZ_CHECK(FindMacroByName(store, std::u16string(kMacroNameUnits + 1, u'x')) == -1);
}

// A list box that knows the names only from the list's changes, as the macro manager's does.
struct ListView {
    std::vector<std::u16string> rows;
    int selected = -1;
    std::size_t id = 0;

    void Follow(MacroNameList& list) {
        rows = list.Rows();
        selected = list.Selected();
        id = list.Observe([this](const MacroNameList& l, const MacroNameList::Change& c) {
            using Kind = MacroNameList::ChangeKind;
            switch (c.kind) {
            case Kind::Reset:
                rows = l.Rows();
                selected = -1;
                break;
            case Kind::Added:
                FUZZ_CHECK(c.row == static_cast<int>(rows.size()));
                rows.push_back(l.Row(static_cast<std::size_t>(c.row)));
                break;
            case Kind::Removed:
                FUZZ_CHECK(c.row >= 0 && c.row < static_cast<int>(rows.size()));
                rows.erase(rows.begin() + c.row);
                if (selected == c.row) selected = -1;
                else if (selected > c.row) --selected;
                break;
            case Kind::Renamed:
                FUZZ_CHECK(c.row >= 0 && c.row < static_cast<int>(rows.size()));
                rows[static_cast<std::size_t>(c.row)] = l.Row(static_cast<std::size_t>(c.row));
                break;
            case Kind::Selected: selected = c.row; break;
            }
        });
    }
    void Stop(MacroNameList& list) {
        list.Unobserve(id);
        id = 0;
    }
    void Check(const MacroNameList& list) const {
        if (id == 0) return;
        FUZZ_CHECK(rows == list.Rows() && selected == list.Selected());
    }
};

bool FileIsValid(const fs::path& file) {
    const fuzz::Bytes bytes = fuzz::ReadBytesFrom(file);
    return CheckMacroFileBytes(bytes).problem == ImageProblem::None;
}

std::u16string SomeName(FuzzedDataProvider& in) {
    std::u16string text;
    const std::size_t units = in.ConsumeIntegralInRange<std::size_t>(0, 20);
    for (std::size_t i = 0; i < units && in.remaining_bytes() > 0; ++i) text += static_cast<char16_t>(in.ConsumeIntegral<std::uint16_t>());
    return text;
}

enum Op : std::uint8_t { kNew, kRename, kDelete, kRecord, kSelect, kSave, kReload, kView, kOpCount };

// The operation bytes for the seeds, in the order the target reads them (FuzzedDataProvider takes
// its numbers from the end of the input backwards). Tracks the macro count each index is read for.
class OpBytes {
public:
    OpBytes& Step(int index, Op op) {
        Put(static_cast<std::uint8_t>(index + 1), 1);  // the index, in [-1, count]
        Put(op, 1);
        if (op == kNew && count_ < kMacroCapacity) ++count_;
        if (op == kDelete && index >= 0 && index < static_cast<int>(count_)) --count_;
        return *this;
    }
    OpBytes& Name(std::u16string_view name) {
        Put(static_cast<std::uint8_t>(name.size()), 1);
        for (char16_t unit : name) Put(unit, 2);
        return *this;
    }
    fuzz::Bytes Seed(std::uint8_t flags) const {
        fuzz::Bytes seed = {flags};
        seed.insert(seed.end(), bytes_.begin(), bytes_.end());
        return seed;
    }

private:
    void Put(unsigned value, int size) {
        fuzz::Bytes le;
        for (int i = 0; i < size; ++i) le.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        bytes_.insert(bytes_.begin(), le.begin(), le.end());
    }
    fuzz::Bytes bytes_;
    std::size_t count_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Files in a scratch folder: each save is still an atomic replace, without waiting for the disk.
    talvaron::SetFlushBeforeReplace(false);
    fuzz::SeedMode([](const fs::path& folder) {
        // Every operation once, then a save and a reload, with and without a file to start from.
        const fuzz::Bytes ops = {kNew, kNew, kRename, 0, 3, 'a', 0, 'b', 0, 'c', 0, kRecord, 0, 4, 30, 1, 30, 0,
                                 kSelect, 1, kSave, kReload, kDelete, 0, kSave, kReload};
        fuzz::Bytes seed = {0};
        seed.insert(seed.end(), ops.begin(), ops.end());
        fuzz::WriteBytesTo(folder / "ops", seed);
        MacroStore store;
        ButtonSlot slot{};
        for (int i = 0; i < 5; ++i) {
            NewMacro(store, slot);
            RenameMacro(store, slot, i, u"Macro " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
            AppendEvent(slot, static_cast<std::uint8_t>(4 + i), true);
            AppendEvent(slot, static_cast<std::uint8_t>(4 + i), false);
            StoreMacro(store, i, slot);
        }
        store.Image.Checksum = MacroFileChecksum(store.Image);
        const auto image = BytesOf(store.Image);
        seed = {3, static_cast<std::uint8_t>(image.size() & 0xFF), static_cast<std::uint8_t>(image.size() >> 8)};
        seed.insert(seed.end(), image.begin(), image.end());
        seed.insert(seed.end(), ops.begin(), ops.end());
        fuzz::WriteBytesTo(folder / "five-macros-then-ops", seed);
        seed[0] = 1;
        seed[10] ^= 1;  // a wrong checksum: repaired
        fuzz::WriteBytesTo(folder / "damaged-file", seed);
        // A view that stops following the name list and starts again, with rows added, renamed,
        // selected and deleted before, after and while it does not follow; then a save and a reload.
        OpBytes viewed;
        viewed.Step(-1, kView).Step(-1, kNew).Step(-1, kNew).Step(1, kRename).Name(u"xy").Step(1, kSelect).Step(0, kDelete);
        viewed.Step(-1, kView).Step(-1, kNew).Step(1, kSelect).Step(1, kDelete).Step(-1, kView).Step(0, kDelete);
        viewed.Step(-1, kView).Step(-1, kNew).Step(0, kRename).Name(u"z").Step(-1, kSave).Step(-1, kReload);
        fuzz::WriteBytesTo(folder / "view-stops-and-starts", viewed.Seed(0));
        // A folder in the file's place: new macros, a save and a reload that are refused.
        OpBytes blocked;
        blocked.Step(-1, kNew).Step(0, kRename).Name(u"a").Step(-1, kSave).Step(-1, kReload).Step(-1, kNew);
        fuzz::WriteBytesTo(folder / "folder-in-its-place", blocked.Seed(4));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::size_t used = 1;
    const fs::path& folder = scratch.Fresh();
    const fs::path file = MacroFilePath(folder);
    bool fileValid = false;
    const bool blocked = (flags & 5) == 4;
    if (blocked) fs::create_directories(file);
    if ((flags & 1) && size >= 3) {
        const std::size_t length = std::min<std::size_t>(data[1] | (data[2] << 8), size - 3);
        fuzz::Bytes bytes(data + 3, data + 3 + length);
        used = 3 + length;
        if (flags & 2) {
            bytes.resize(kMacroFileSize);
            MacroFileImage image;
            std::memcpy(&image, bytes.data(), sizeof image);
            image.Count = static_cast<std::uint16_t>(image.Count.Get() % (kMacroCapacity + 1));
            image.Checksum = MacroFileChecksum(image);
            std::memcpy(bytes.data(), &image, sizeof image);
        }
        fileValid = CheckMacroFileBytes(bytes).problem == ImageProblem::None;
        fs::create_directories(file.parent_path());
        fuzz::WriteBytesTo(file, bytes);
    }

    MacroStore store;
    ListView view;
    view.Follow(store.Names);
    FUZZ_CHECK(LoadMacroFile(store, file, true) == fileValid);
    // Read, or replaced by an empty file; what is there but cannot be read stays as it is.
    FUZZ_CHECK(blocked ? fs::is_directory(file) : FileIsValid(file));
    if (!fileValid) FUZZ_CHECK(MacroCount(store) == 0);
    CheckList(store);
    view.Check(store.Names);

    FuzzedDataProvider in(data + used, size - used);
    ButtonSlot slot{};
    ResetWorkingSlot(slot);
    std::optional<MacroFileImage> saved;
    for (int step = 0; step < 200 && in.remaining_bytes() > 0; ++step) {
        const std::size_t count = MacroCount(store);
        const int index = in.ConsumeIntegralInRange<int>(-1, static_cast<int>(count));
        switch (in.ConsumeIntegralInRange<int>(0, kOpCount - 1)) {
        case kNew: {
            const int row = NewMacro(store, slot);
            FUZZ_CHECK(row == (count < kMacroCapacity ? static_cast<int>(count) : -1));
            if (row >= 0) FUZZ_CHECK(store.Names.Row(static_cast<std::size_t>(row)).empty());
            break;
        }
        case kRename: {
            const std::u16string name = SomeName(in);
            const bool ok = RenameMacro(store, slot, index, name);
            FUZZ_CHECK(ok == (index >= 0 && index < static_cast<int>(count) && !name.empty()));
            // At most 15 units are kept, up to the first 0 unit.
            const std::u16string kept = name.substr(0, std::min(kMacroNameUnits, name.find(u'\0')));
            if (ok) FUZZ_CHECK(store.Image.Records[index].MacroName() == kept);
            break;
        }
        case kDelete: {
            const int before = store.Names.Selected();
            const int next = DeleteMacro(store, index);
            const bool valid = index >= 0 && index < static_cast<int>(count);
            FUZZ_CHECK(MacroCount(store) == (valid ? count - 1 : count));
            FUZZ_CHECK(next == store.Names.Selected());
            if (!valid) FUZZ_CHECK(next == before);
            break;
        }
        case kRecord: {
            if (in.ConsumeBool()) ClearEvents(slot);
            const int events = in.ConsumeIntegralInRange<int>(0, 45);
            for (int e = 0; e < events; ++e) {
                const std::size_t n = slot.Function.EventCount;
                AppendEvent(slot, in.ConsumeIntegral<std::uint8_t>(), in.ConsumeBool());
                FUZZ_CHECK(slot.Function.EventCount == std::min<std::size_t>(n + 1, kMaxEvents) || n > kMaxEvents);
            }
            FUZZ_CHECK(StoreMacro(store, index, slot) == (index >= 0 && index < static_cast<int>(count)));
            break;
        }
        case kSelect:
            store.Names.Select(index);
            FUZZ_CHECK(store.Names.Selected() == (index >= 0 && index < static_cast<int>(count) ? index : -1));
            break;
        case kSave:
            // A folder in the file's place is never replaced.
            FUZZ_CHECK(SaveMacroFile(store, file) == !blocked);
            if (blocked) break;
            FUZZ_CHECK(FileIsValid(file));
            saved = store.Image;
            break;
        case kReload: {
            const bool ok = LoadMacroFile(store, file, true);
            // The file is always valid by now (loaded, repaired or saved), unless it cannot be read.
            FUZZ_CHECK(ok == !blocked);
            if (blocked) FUZZ_CHECK(MacroCount(store) == 0);
            if (saved) FUZZ_CHECK(SameImage(store.Image, *saved));
            break;
        }
        case kView:
            if (view.id) view.Stop(store.Names);
            else view.Follow(store.Names);
            break;
        }
        CheckList(store);
        view.Check(store.Names);
    }
    return 0;
}
