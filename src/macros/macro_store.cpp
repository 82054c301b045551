/*
 * Keeps the macros in a memory image laid out like the macro file, beside an observable list of
 * their names. A load checks the raw bytes before they enter the image and can rebuild the list
 * from it; a save recomputes the checksum and writes the whole image. Row i of the list stands for
 * record i of the image, and the operations that add, rename or delete a macro keep the two in
 * step. Edits are made in a separate working slot, which enters the image as a whole through
 * StoreMacro.
 */
#include "macros/macro_store.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace talvaron {

// ---------------------------------------------------------------------------------------------
// Name list

void MacroNameList::Assign(std::vector<std::u16string> rows) {
    rows_ = std::move(rows);
    selected_ = -1;
    Notify(ChangeKind::Reset, -1);
}

int MacroNameList::Add(std::u16string text) {
    rows_.push_back(std::move(text));
    const int row = static_cast<int>(rows_.size() - 1);
    Notify(ChangeKind::Added, row);
    return row;
}

// With row 3 selected, removing row 1 makes the selection 2, so it stays on the same text.
// Observers hear only Removed, with no Selected after it, and have to read Selected() for the new
// value.
void MacroNameList::Remove(std::size_t row) {
    if (row >= rows_.size()) return;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(row));
    const int r = static_cast<int>(row);
    if (selected_ == r) {
        selected_ = -1;
    } else if (selected_ > r) {
        --selected_;
    }
    Notify(ChangeKind::Removed, r);
}

void MacroNameList::Rename(std::size_t row, std::u16string text) {
    if (row >= rows_.size()) return;
    rows_[row] = std::move(text);
    Notify(ChangeKind::Renamed, static_cast<int>(row));
}

void MacroNameList::Select(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) row = -1;
    selected_ = row;
    Notify(ChangeKind::Selected, row);
}

// Ids count up from 1 and are not reused, so an old id can't remove a later observer.
std::size_t MacroNameList::Observe(Observer observer) {
    const std::size_t id = nextObserverId_++;
    observers_.emplace_back(id, std::move(observer));
    return id;
}

void MacroNameList::Unobserve(std::size_t id) {
    std::erase_if(observers_, [id](const auto& entry) { return entry.first == id; });
}

// Working on the copy means that an observer removed during the round is still called in it, and
// one added is first called at the next change.
void MacroNameList::Notify(ChangeKind kind, int row) {
    // A copy, so that an observer may add or remove observers while being called.
    const auto observers = observers_;
    const Change change{kind, row};
    for (const auto& entry : observers) {
        if (entry.second) entry.second(*this, change);
    }
}

// ---------------------------------------------------------------------------------------------
// File image

std::uint16_t MacroFileChecksum(const MacroFileImage& image) { return ImageChecksum(BytesOf(image)); }

// The clamp keeps loops over Records inside the array whatever the stored count claims.
std::size_t MacroCount(const MacroStore& store) {
    return std::min<std::size_t>(store.Image.Count.Get(), kMacroCapacity);
}

std::filesystem::path MacroFilePath(const std::filesystem::path& programFolder) {
    return programFolder / "config" / "macro.ruv";
}

ImageCheck CheckMacroFileBytes(std::span<const std::uint8_t> bytes) {
    ImageCheck check;
    check.size = bytes.size();
    // The size has to be settled first, because the reads below reach the last two bytes of the
    // file. 8804 is 2 bytes of count, 100 slots of 88 bytes and 2 bytes of checksum.
    if (bytes.size() != kMacroFileSize) {
        check.problem = ImageProblem::WrongSize;
        return check;
    }
    check.count = ReadLe16(bytes.data() + offsetof(MacroFileImage, Count));
    check.storedChecksum = ReadLe16(bytes.data() + offsetof(MacroFileImage, Checksum));
    check.computedChecksum = ImageChecksum(bytes);
    // A file with both faults is reported as TooManyMacros; the checksum is judged only when the
    // count fits.
    if (check.count > kMacroCapacity) {
        check.problem = ImageProblem::TooManyMacros;
    } else if (check.storedChecksum != check.computedChecksum) {
        check.problem = ImageProblem::BadChecksum;
    }
    return check;
}

namespace {

void FillNameList(MacroStore& store) {
    std::vector<std::u16string> names;
    const std::size_t count = MacroCount(store);
    names.reserve(count);
    for (std::size_t i = 0; i < count; ++i) names.push_back(store.Image.Records[i].MacroName());
    store.Names.Assign(std::move(names));
}

// A stored name never uses its 16th unit: it is the terminator.
void TerminateNames(MacroStore& store) {
    const std::size_t count = MacroCount(store);
    for (std::size_t i = 0; i < count; ++i) {
        std::uint8_t* name = store.Image.Records[i].Name;
        // This can change bytes after the checksum was verified, so the image's Checksum may be
        // stale until SaveMacroFile computes it again.
        WriteLe16(name + 2 * kMacroNameUnits, 0);
    }
}

}  // namespace

bool LoadMacroFile(MacroStore& store, const std::filesystem::path& file, bool fillList) {
    bool valid = false;
    // Stays true for a missing file and for one that was read or measured and found wrong; those
    // are replaced below.
    bool repair = true;
    const auto size = FileSize(file);
    std::vector<std::uint8_t> bytes;
    if (size && *size != kMacroFileSize) {
        valid = false;  // wrong size: not even worth reading
    } else if (size && ReadWholeFile(file, bytes, kMacroFileSize)) {
        valid = CheckMacroFileBytes(bytes).problem == ImageProblem::None;
    } else if (FileExists(file)) {
        // There, but not readable now (locked by another program, no permission, not a file):
        // replacing it would destroy macros that may be fine.
        repair = false;
    }

    if (valid) {
        RecordFromBytes(std::span<const std::uint8_t>(bytes), store.Image);
        TerminateNames(store);
    } else {
        // All zeros means count 0, and the repair then stores the checksum 0x3851, the start value
        // with nothing added.
        store.Image = MacroFileImage{};
        if (repair) SaveMacroFile(store, file);
    }
    if (fillList) FillNameList(store);
    return valid;
}

bool SaveMacroFile(MacroStore& store, const std::filesystem::path& file, std::error_code* error) {
    const std::filesystem::path folder = file.parent_path();
    // A bare file name has no parent path, and then there is no folder to create.
    if (!folder.empty() && !CreateFolder(folder, error)) return false;
    // The other operations change the image without touching its checksum, so it must be computed
    // here, just before the bytes are written.
    store.Image.Checksum = MacroFileChecksum(store.Image);
    return WriteFileAtomic(file, std::span<const std::uint8_t>(BytesOf(store.Image)), error);
}

// ---------------------------------------------------------------------------------------------
// Slot operations

void ResetWorkingSlot(ButtonSlot& slot) {
    // Zeroing the whole slot empties the name and switches repeat modes 2 and 3 off; only the
    // values that differ from zero follow.
    std::memset(&slot, 0, sizeof slot);
    slot.Function = kMacroTemplate;
    slot.RepeatCount = 1;
    slot.DelaySwitch = 1;
    slot.RepeatMode1 = 1;
}

// The category and the name stay, so a cleared slot is still the same kind of assignment.
void ClearEvents(ButtonSlot& slot) {
    ButtonFunction& f = slot.Function;
    f.ButtonIndex = 0;
    f.EventCount = 0;
    f.Check = 0;
    std::fill(std::begin(f.PressMask), std::end(f.PressMask), std::uint8_t{0});
    std::fill(std::begin(f.Events), std::end(f.Events), std::uint8_t{0});
}

void AppendEvent(ButtonSlot& slot, std::uint8_t keyNumber, bool press) {
    ButtonFunction& f = slot.Function;
    const std::size_t n = f.EventCount;
    // The count may come from a file, so it is tested before it serves as an index.
    if (n >= kMaxEvents) return;
    f.Events[n] = keyNumber;
    f.SetPress(n, press);
    f.EventCount = static_cast<std::uint8_t>(n + 1);
}

// ---------------------------------------------------------------------------------------------
// Store operations

int FindMacroByName(const MacroStore& store, std::u16string_view text) {
    const std::size_t count = MacroCount(store);
    for (std::size_t i = 0; i < count; ++i) {
        // An empty text finds the first macro without a name.
        if (store.Image.Records[i].MacroName() == text) return static_cast<int>(i);
    }
    return -1;
}

bool StoreMacro(MacroStore& store, int index, const ButtonSlot& slot) {
    if (index < 0 || static_cast<std::size_t>(index) >= MacroCount(store)) return false;
    // Observers called by this rename still see the old record in the image; the new one is
    // written just after.
    store.Names.Rename(static_cast<std::size_t>(index), slot.MacroName());
    store.Image.Records[index] = slot;
    return true;
}

int NewMacro(MacroStore& store, ButtonSlot& workingSlot) {
    const std::size_t count = MacroCount(store);
    if (count >= kMacroCapacity) return -1;
    // The new row must be the new record's: a list that was not filled from this image is
    // rebuilt first rather than let the new macro overwrite another one.
    if (store.Names.Count() != count) FillNameList(store);
    const int row = store.Names.Add(std::u16string());
    ResetWorkingSlot(workingSlot);
    // The count must grow before StoreMacro, which refuses an index that is not below it.
    store.Image.Count = static_cast<std::uint16_t>(count + 1);
    StoreMacro(store, row, workingSlot);  // row == count, always a macro now
    return row;
}

int DeleteMacro(MacroStore& store, int index) {
    const std::size_t count = MacroCount(store);
    MacroNameList& names = store.Names;
    // The index must be valid in the list as well as in the image, since the two can differ when
    // the list was not filled.
    if (index < 0 || static_cast<std::size_t>(index) >= count || static_cast<std::size_t>(index) >= names.Count()) {
        return names.Selected();
    }
    const int selected = names.Selected();
    names.Remove(static_cast<std::size_t>(index));
    // Later macros move down by one; the old last record stays behind as left-over bytes.
    std::copy(store.Image.Records + index + 1, store.Image.Records + count, store.Image.Records + index);
    store.Image.Count = static_cast<std::uint16_t>(count - 1);

    const int rows = static_cast<int>(names.Count());
    // The row number is kept, not the macro. With 4 rows and row 2 selected, deleting row 0
    // selects row 2 again, which is the former row 3. With 3 rows and row 2 selected, deleting row
    // 2 leaves 2 rows and selects row 1.
    int next = selected;
    if (rows == 0) {
        next = -1;
    } else if (selected >= rows) {
        next = rows - 1;
    }
    names.Select(next);
    return names.Selected();
}

bool RenameMacro(MacroStore& store, ButtonSlot& workingSlot, int index, std::u16string_view text) {
    // Tested before the name is set, so a refused rename leaves the working slot as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= MacroCount(store) || text.empty()) return false;
    workingSlot.SetMacroName(text);
    // The whole working slot replaces the record, its events and repeat settings included, not
    // just the name.
    return StoreMacro(store, index, workingSlot);
}

}  // namespace talvaron
