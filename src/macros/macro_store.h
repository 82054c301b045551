// The macro store: up to 100 named key sequences kept in one fixed-size file, config\macro.ruv,
// and the list of their names that the macro manager shows.
//
// A macro is a ButtonSlot: its first 32 bytes hold the name, then the repeat settings, then a
// ButtonFunction with the key events. Assigning a macro to a button copies the whole slot.
// Only SaveMacroFile and the repair inside LoadMacroFile write the file; every other operation
// changes the memory image alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "records/records.h"

namespace talvaron {

inline constexpr std::size_t kMacroCapacity = 100;
inline constexpr std::size_t kMacroFileSize = 8804;
inline constexpr std::size_t kMacroRecordSize = kButtonSlotSize;

// The macro file, byte for byte. Only the first Count records are macros; the others are
// left-over bytes that are kept as they are.
struct MacroFileImage {
    LeU16 Count;  // 0..100
    ButtonSlot Records[kMacroCapacity];
    LeU16 Checksum;  // MacroFileChecksum of the bytes before it
};
static_assert(kIsByteImage<MacroFileImage> && sizeof(MacroFileImage) == kMacroFileSize);
static_assert(offsetof(MacroFileImage, Count) == 0);
static_assert(offsetof(MacroFileImage, Records) == 2);
static_assert(offsetof(MacroFileImage, Checksum) == 8802);

// 0x3851 plus every byte at offsets 0..8801, modulo 65536.
std::uint16_t MacroFileChecksum(const MacroFileImage& image);

// The function record of a new macro: category 7, name index 7 ("Macro"), no events, check 0x5A.
inline constexpr ButtonFunction kMacroTemplate = {
    kCategoryMacro, 7, 0, 0, 0, kEventCheckXor, {0, 0, 0, 0, 0}, {},
};

// The names of the stored macros, one row per macro, in store order, with the row the user has
// selected. Views observe it to follow every change.
class MacroNameList {
public:
    enum class ChangeKind {
        Reset,     // all rows replaced (row is -1)
        Added,     // row appended at the end
        Removed,   // row deleted; later rows moved up by one
        Renamed,   // text of row changed
        Selected,  // selection changed to row (-1: none)
    };
    struct Change {
        ChangeKind kind;
        int row;
    };
    using Observer = std::function<void(const MacroNameList&, const Change&)>;

    std::size_t Count() const { return rows_.size(); }
    const std::vector<std::u16string>& Rows() const { return rows_; }
    const std::u16string& Row(std::size_t i) const { return rows_.at(i); }
    // The selected row, or -1. Always -1 or a valid row.
    int Selected() const { return selected_; }
    bool HasValidSelection() const { return selected_ >= 0 && static_cast<std::size_t>(selected_) < rows_.size(); }

    // Replaces all rows in one step and clears the selection.
    void Assign(std::vector<std::u16string> rows);
    // Appends a row and returns its index.
    int Add(std::u16string text);
    // Deletes a row; the selection follows its row (none when the selected row goes).
    void Remove(std::size_t row);
    void Rename(std::size_t row, std::u16string text);
    // Selects a row; anything that is not a valid row selects none.
    void Select(int row);

    // Observers are called after each change. Returns an id for Unobserve.
    std::size_t Observe(Observer observer);
    void Unobserve(std::size_t id);

private:
    void Notify(ChangeKind kind, int row);

    std::vector<std::u16string> rows_;
    int selected_ = -1;
    std::size_t nextObserverId_ = 1;
    std::vector<std::pair<std::size_t, Observer>> observers_;
};

// The store: the file image (all zeros until first loaded) and its name list.
struct MacroStore {
    MacroFileImage Image{};
    MacroNameList Names;
};

// The number of macros in the image, never more than the capacity.
std::size_t MacroCount(const MacroStore& store);

// config\macro.ruv in the given program folder.
std::filesystem::path MacroFilePath(const std::filesystem::path& programFolder);

// Checks bytes read from a macro file: exactly 8804 bytes, at most 100 macros, checksum right.
ImageCheck CheckMacroFileBytes(std::span<const std::uint8_t> bytes);

// Reads the file into the store. A missing file, or one of the wrong size, with more than 100
// macros or a wrong checksum, makes the store empty and is replaced at once by an empty file.
// A file that exists but cannot be read (locked, no permission) makes the store empty too, but is
// left alone so that its macros are not destroyed. With fillList the name list is rebuilt; the
// selection is cleared. True when the file was read and valid.
bool LoadMacroFile(MacroStore& store, const std::filesystem::path& file, bool fillList);
// Writes the image with a fresh checksum, creating the folder when needed, through a temporary
// file that replaces the old one. False (store unchanged apart from its checksum) on failure.
bool SaveMacroFile(MacroStore& store, const std::filesystem::path& file, std::error_code* error = nullptr);

// Slot operations (the slot is the macro manager's working slot).
// The default macro: no name, repeat count 1, delay on, repeat mode 1, the macro template.
void ResetWorkingSlot(ButtonSlot& slot);
// Clears the button index, event count, check byte, press mask and events.
void ClearEvents(ButtonSlot& slot);
// Adds one key transition; a slot that already holds 40 (or claims more) events is left unchanged.
void AppendEvent(ButtonSlot& slot, std::uint8_t keyNumber, bool press);

// Store operations.
// The lowest index whose name equals text exactly (case-sensitive), or -1.
int FindMacroByName(const MacroStore& store, std::u16string_view text);
// Record index := slot (its list row shows the slot's name). False for an index that is no macro.
bool StoreMacro(MacroStore& store, int index, const ButtonSlot& slot);
// Appends a default macro with an empty name (the working slot is reset to it). Returns its index,
// or -1 when the store is full.
int NewMacro(MacroStore& store, ButtonSlot& workingSlot);
// Removes a macro, moving the later ones down. Returns the row the list now selects (the same
// row number as before, the last row when that is gone, -1 when the list is empty or nothing was
// selected); the list's selection is already set to it. An invalid index changes nothing and
// returns the current selection.
int DeleteMacro(MacroStore& store, int index);
// Gives the working slot the name (at most 15 units) and stores it at index. False for an
// invalid index or an empty name.
bool RenameMacro(MacroStore& store, ButtonSlot& workingSlot, int index, std::u16string_view text);

}  // namespace talvaron
