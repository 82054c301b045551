// The byte images the program shares with the mouse and with its files: a profile (DeviceProfile,
// 2284 bytes), a button slot or macro (ButtonSlot, 88 bytes) and a button function (ButtonFunction,
// 51 bytes). Each struct IS the image: every member is a byte, a byte array or a little-endian
// integer stored byte by byte, so there is no padding, alignment is 1 and the layout is the same
// on every host. The static_asserts below pin every offset.
//
// They live below both the device link and the macros, which share them (with the key numbering
// in key_numbers.h).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace talvaron {

// ---------------------------------------------------------------------------------------------
// Little-endian helpers that work on bytes, never on host-aligned words.

constexpr std::uint16_t ReadLe16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
constexpr void WriteLe16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr std::uint32_t ReadLe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr void WriteLe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// An integer field stored little-endian inside a byte image. Reads and assigns like the integer:
//   profile.DoubleClickTime = 550;  int ms = profile.DoubleClickTime;
template <typename T>
struct LittleEndian {
    static_assert(std::is_integral_v<T> && (sizeof(T) == 2 || sizeof(T) == 4));
    std::uint8_t bytes[sizeof(T)];

    constexpr T Get() const {
        if constexpr (sizeof(T) == 2) {
            return static_cast<T>(ReadLe16(bytes));
        } else {
            return static_cast<T>(ReadLe32(bytes));
        }
    }
    constexpr void Set(T v) {
        if constexpr (sizeof(T) == 2) {
            WriteLe16(bytes, static_cast<std::uint16_t>(v));
        } else {
            WriteLe32(bytes, static_cast<std::uint32_t>(v));
        }
    }
    constexpr operator T() const { return Get(); }
    constexpr LittleEndian& operator=(T v) {
        Set(v);
        return *this;
    }
};
using LeU16 = LittleEndian<std::uint16_t>;
using LeI32 = LittleEndian<std::int32_t>;

// UTF-16LE text in a fixed byte field: the text ends at the first 0 unit or at the field's end.
inline std::u16string ReadUtf16Field(std::span<const std::uint8_t> field, std::size_t maxUnits) {
    std::u16string text;
    const std::size_t units = std::min(maxUnits, field.size() / 2);
    for (std::size_t i = 0; i < units; ++i) {
        const char16_t c = static_cast<char16_t>(ReadLe16(field.data() + 2 * i));
        if (c == 0) break;
        text.push_back(c);
    }
    return text;
}
// Clears the field and stores at most maxUnits units of text; the rest stays 0, so the text is
// always terminated when maxUnits is smaller than the field's unit count.
inline void WriteUtf16Field(std::span<std::uint8_t> field, std::u16string_view text, std::size_t maxUnits) {
    std::fill(field.begin(), field.end(), std::uint8_t{0});
    const std::size_t units = std::min({maxUnits, text.size(), field.size() / 2});
    for (std::size_t i = 0; i < units; ++i) {
        WriteLe16(field.data() + 2 * i, static_cast<std::uint16_t>(text[i]));
    }
}

// Shared checksum rule of the profile and macro images: 0x3851 plus every byte but the last two,
// modulo 65536. The result belongs in the image's last two bytes.
inline constexpr std::uint16_t kChecksumSeed = 0x3851;
constexpr std::uint16_t ImageChecksum(std::span<const std::uint8_t> image) {
    std::uint32_t sum = kChecksumSeed;
    const std::size_t n = image.size() >= 2 ? image.size() - 2 : 0;
    for (std::size_t i = 0; i < n; ++i) sum += image[i];
    return static_cast<std::uint16_t>(sum);
}

// What checking a stored image (a profile or macro file) found. The checks run in this order:
// the exact size, the stored macro count (macro files only), the checksum.
enum class ImageProblem { None, WrongSize, TooManyMacros, BadChecksum };
struct ImageCheck {
    ImageProblem problem = ImageProblem::None;
    std::uintmax_t size = 0;  // the bytes checked (the file's length)
    std::size_t count = 0;    // the stored macro count (macro files of the right size)
    std::uint16_t storedChecksum = 0;
    std::uint16_t computedChecksum = 0;
};

// Byte views of an image struct (the object representation; allowed for unsigned char).
template <typename Record>
std::span<std::uint8_t, sizeof(Record)> BytesOf(Record& r) {
    return std::span<std::uint8_t, sizeof(Record)>(reinterpret_cast<std::uint8_t*>(&r), sizeof(Record));
}
template <typename Record>
std::span<const std::uint8_t, sizeof(Record)> BytesOf(const Record& r) {
    return std::span<const std::uint8_t, sizeof(Record)>(reinterpret_cast<const std::uint8_t*>(&r),
                                                         sizeof(Record));
}
// Copies exactly sizeof(Record) bytes; false (record untouched) when the input has another size.
template <typename Record>
bool RecordFromBytes(std::span<const std::uint8_t> bytes, Record& r) {
    if (bytes.size() != sizeof(Record)) return false;
    std::memcpy(&r, bytes.data(), sizeof(Record));
    return true;
}

// ---------------------------------------------------------------------------------------------
// ButtonFunction: what the mouse does for one button.

// Low 4 bits of ButtonFunction::Category.
enum FunctionCategory : std::uint8_t {
    kCategoryMouse = 0,
    kCategoryCombination = 2,
    kCategoryKey = 3,
    kCategoryMedia = 4,
    kCategoryShortcut = 5,
    kCategoryWindow = 6,
    kCategoryMacro = 7,
    kCategoryDevice = 8,
};

inline constexpr std::size_t kMaxEvents = 40;
inline constexpr std::uint8_t kEventCheckXor = 0x5A;

struct ButtonFunction {
    std::uint8_t Category;      // low 4 bits: FunctionCategory
    std::uint8_t NameIndex;     // index of the display name in the language table
    std::uint8_t SingleKey;     // key number of a single key, 0 = none
    std::uint8_t ButtonIndex;   // 0..12, set to the slot's index when sent or reset
    std::uint8_t EventCount;    // stored count; read it through Count()
    std::uint8_t Check;         // EventCount XOR 0x5A in a well-formed record
    std::uint8_t PressMask[5];  // bit i (LSB first) = 1 when event i is a press
    std::uint8_t Events[kMaxEvents];

    constexpr std::uint8_t Kind() const { return static_cast<std::uint8_t>(Category & 0x0F); }
    // The number of events to use. A hand-made file may store more than 40; no reader may go past
    // the record, so every reader uses this instead of EventCount.
    constexpr std::size_t Count() const { return std::min<std::size_t>(EventCount, kMaxEvents); }
    constexpr bool IsPress(std::size_t i) const {
        return i < kMaxEvents && ((PressMask[i / 8] >> (i % 8)) & 1) != 0;
    }
    constexpr void SetPress(std::size_t i, bool press) {
        if (i >= kMaxEvents) return;
        const auto bit = static_cast<std::uint8_t>(1u << (i % 8));
        PressMask[i / 8] = static_cast<std::uint8_t>(press ? (PressMask[i / 8] | bit) : (PressMask[i / 8] & ~bit));
    }
    // The check byte that belongs to the (clamped) event count.
    constexpr std::uint8_t ExpectedCheck() const { return static_cast<std::uint8_t>(Count() ^ kEventCheckXor); }
};

// ---------------------------------------------------------------------------------------------
// ButtonSlot: one button of a profile, or one macro of the macro store.

inline constexpr std::size_t kMacroNameUnits = 15;
inline constexpr std::size_t kModifierSwitchCount = 4;  // Ctrl, Shift, Alt, Win

struct ButtonSlot {
    // Macro slot: UTF-16LE name of at most 15 units, unit 15 always 0.
    // Key-combination slot: byte 0 is the "None" switch, bytes 1..4 the Ctrl, Shift, Alt and Win
    // switches (see NoModifier()/Modifier()).
    std::uint8_t Name[32];
    std::uint8_t RepeatCount;  // 1..255 (0 is shown as 1)
    std::uint8_t DelaySwitch;
    std::uint8_t RepeatMode1;  // repeated a specified number of times
    std::uint8_t RepeatMode2;  // repeat until the button is pressed again
    std::uint8_t RepeatMode3;  // repeat until the button is released
    ButtonFunction Function;

    std::u16string MacroName() const { return ReadUtf16Field(Name, kMacroNameUnits); }
    void SetMacroName(std::u16string_view text) { WriteUtf16Field(Name, text, kMacroNameUnits); }

    constexpr bool NoModifier() const { return Name[0] != 0; }
    // Modifier switch i in the order Ctrl, Shift, Alt, Win.
    constexpr bool Modifier(std::size_t i) const { return i < kModifierSwitchCount && Name[1 + i] != 0; }
    constexpr void SetModifier(std::size_t i, bool on) {
        if (i < kModifierSwitchCount) Name[1 + i] = on ? 1 : 0;
    }
};

// ---------------------------------------------------------------------------------------------
// DeviceProfile: one complete configuration of the mouse.

inline constexpr std::size_t kProfileCount = 5;
inline constexpr std::size_t kButtonCount = 13;
inline constexpr std::size_t kDpiLevelCount = 6;
inline constexpr std::size_t kProfileNameUnits = 20;
inline constexpr std::size_t kProgramPathUnits = 520;

// The DPI value of each DpiIndex 0..5 (the window shows these; the mouse gets the index).
inline constexpr std::array<int, kDpiLevelCount> kDpiValues = {800, 1200, 1600, 2400, 3200, 4800};

struct DpiLevelEntry {
    std::uint8_t Enabled;  // may be chosen in the window; not sent to the mouse
    std::uint8_t Red;      // colour components 0..9
    std::uint8_t Green;
    std::uint8_t Blue;
    std::uint8_t DpiIndex;  // 0..5 into the DPI value list
};

// Report-rate codes.
enum ReportRateCode : std::uint8_t { kRate125 = 1, kRate250 = 2, kRate500 = 4, kRate1000 = 8 };

struct DeviceProfile {
    std::uint8_t Name[42];          // UTF-16LE, at most 20 units; unit 20 is always 0
    std::uint8_t ProgramPath[1042]; // carried unchanged, never used
    ButtonSlot Buttons[kButtonCount];
    std::uint8_t ReportRate;        // ReportRateCode
    std::uint8_t DpiLevel;          // 0..5
    std::uint8_t MotionWakeup;      // 1 = wake on motion, 0 = on a key press
    std::uint8_t BatteryLowLevel;   // 0..5
    std::uint8_t LightMode;         // 0 steady, 1 breathing
    std::uint8_t BreathSpeed;       // 0..3
    std::uint8_t Brightness;        // 0..3
    std::uint8_t ProfileColor[3];   // red, green, blue 0..9
    DpiLevelEntry DpiLevels[kDpiLevelCount];
    LeI32 PointerSpeed;             // 1..20
    std::uint8_t EnhancePointerPrecision;
    LeI32 DoubleClickTime;          // milliseconds, 200..900
    LeI32 WheelScrollLines;         // 1..10
    std::uint8_t ScrollOnePage;
    LeU16 Checksum;

    std::u16string ProfileName() const { return ReadUtf16Field(Name, kProfileNameUnits); }
    void SetProfileName(std::u16string_view text) { WriteUtf16Field(Name, text, kProfileNameUnits); }
};

inline constexpr std::size_t kDeviceProfileSize = 2284;
inline constexpr std::size_t kButtonSlotSize = 88;
inline constexpr std::size_t kButtonFunctionSize = 51;

// The checksum a profile should carry (over bytes 0..2281).
constexpr std::uint16_t ProfileChecksumOf(std::span<const std::uint8_t, kDeviceProfileSize> image) {
    return ImageChecksum(image);
}

// ---------------------------------------------------------------------------------------------
// Layout checks.

template <typename T>
inline constexpr bool kIsByteImage = std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T> &&
                                     alignof(T) == 1;

static_assert(kIsByteImage<LeU16> && sizeof(LeU16) == 2);
static_assert(kIsByteImage<LeI32> && sizeof(LeI32) == 4);

static_assert(kIsByteImage<ButtonFunction> && sizeof(ButtonFunction) == kButtonFunctionSize);
static_assert(offsetof(ButtonFunction, Category) == 0);
static_assert(offsetof(ButtonFunction, NameIndex) == 1);
static_assert(offsetof(ButtonFunction, SingleKey) == 2);
static_assert(offsetof(ButtonFunction, ButtonIndex) == 3);
static_assert(offsetof(ButtonFunction, EventCount) == 4);
static_assert(offsetof(ButtonFunction, Check) == 5);
static_assert(offsetof(ButtonFunction, PressMask) == 6);
static_assert(offsetof(ButtonFunction, Events) == 11);

static_assert(kIsByteImage<ButtonSlot> && sizeof(ButtonSlot) == kButtonSlotSize);
static_assert(offsetof(ButtonSlot, Name) == 0);
static_assert(offsetof(ButtonSlot, RepeatCount) == 32);
static_assert(offsetof(ButtonSlot, DelaySwitch) == 33);
static_assert(offsetof(ButtonSlot, RepeatMode1) == 34);
static_assert(offsetof(ButtonSlot, RepeatMode2) == 35);
static_assert(offsetof(ButtonSlot, RepeatMode3) == 36);
static_assert(offsetof(ButtonSlot, Function) == 37);

static_assert(kIsByteImage<DpiLevelEntry> && sizeof(DpiLevelEntry) == 5);

static_assert(kIsByteImage<DeviceProfile> && sizeof(DeviceProfile) == kDeviceProfileSize);
static_assert(offsetof(DeviceProfile, Name) == 0);
static_assert(offsetof(DeviceProfile, ProgramPath) == 42);
static_assert(offsetof(DeviceProfile, Buttons) == 1084);
static_assert(offsetof(DeviceProfile, ReportRate) == 2228);
static_assert(offsetof(DeviceProfile, DpiLevel) == 2229);
static_assert(offsetof(DeviceProfile, MotionWakeup) == 2230);
static_assert(offsetof(DeviceProfile, BatteryLowLevel) == 2231);
static_assert(offsetof(DeviceProfile, LightMode) == 2232);
static_assert(offsetof(DeviceProfile, BreathSpeed) == 2233);
static_assert(offsetof(DeviceProfile, Brightness) == 2234);
static_assert(offsetof(DeviceProfile, ProfileColor) == 2235);
static_assert(offsetof(DeviceProfile, DpiLevels) == 2238);
static_assert(offsetof(DeviceProfile, PointerSpeed) == 2268);
static_assert(offsetof(DeviceProfile, EnhancePointerPrecision) == 2272);
static_assert(offsetof(DeviceProfile, DoubleClickTime) == 2273);
static_assert(offsetof(DeviceProfile, WheelScrollLines) == 2277);
static_assert(offsetof(DeviceProfile, ScrollOnePage) == 2281);
static_assert(offsetof(DeviceProfile, Checksum) == 2282);

}  // namespace talvaron
