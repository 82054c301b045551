#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "device/device_profile.h"
#include "device/function_templates.h"
#include "device/profile_table.h"

namespace talvaron {
namespace {

TEST(ProfileChecksum, SumsAllButTheLastTwoBytesFrom14417) {
    DeviceProfile p{};
    EXPECT_EQ(ProfileChecksum(p), 14417);
    p.Checksum = 0xFFFF;  // the checksum's own bytes do not count
    EXPECT_EQ(ProfileChecksum(p), 14417);
    std::memset(&p, 0xFF, kDeviceProfileSize - 2);
    EXPECT_EQ(ProfileChecksum(p), (14417 + 255u * 2282u) % 65536u);
}

TEST(FactoryProfile, HasTheDocumentedValues) {
    const DeviceProfile p = FactoryProfile(0);
    auto b = BytesOf(p);
    const std::uint8_t tail[] = {1, 1, 0, 2, 1, 2, 2, 9, 9, 0};  // 2228..2237
    for (std::size_t i = 0; i < std::size(tail); ++i) EXPECT_EQ(b[2228 + i], tail[i]) << 2228 + i;
    const std::uint8_t dpi[6][5] = {{1, 9, 0, 0, 0}, {1, 9, 4, 0, 1}, {1, 9, 9, 0, 2},
                                    {1, 0, 9, 0, 3}, {1, 0, 0, 9, 4}, {1, 0, 9, 9, 5}};
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(b[2238 + 5 * i + j], dpi[i][j]) << i << "/" << j;
    const std::uint8_t pointer[] = {10, 0, 0, 0, 0, 0x26, 0x02, 0, 0, 3, 0, 0, 0, 0};  // 2268..2281
    for (std::size_t i = 0; i < std::size(pointer); ++i) EXPECT_EQ(b[2268 + i], pointer[i]) << 2268 + i;
    EXPECT_EQ(p.ProfileName(), u"Default1");
    EXPECT_TRUE(HasValidChecksum(p));
    for (std::size_t i = 42; i < 1084; ++i) ASSERT_EQ(b[i], 0) << i;

    struct Slot {
        std::uint8_t category, nameIndex, key;
    };
    const Slot slots[13] = {{0, 13, 0x87}, {0, 14, 0x88}, {0, 15, 0x89}, {8, 32, 0}, {8, 31, 0},
                            {5, 63, 0x83}, {5, 62, 0x7F}, {5, 64, 0x81}, {6, 47, 0x73}, {8, 4, 0},
                            {0, 20, 0x8A}, {0, 21, 0x8B}, {8, 30, 0}};
    for (int j = 0; j < 13; ++j) {
        const std::uint8_t* s = b.data() + 1084 + 88 * j;
        for (int i = 0; i < 37; ++i) ASSERT_EQ(s[i], 0) << j;
        EXPECT_EQ(s[37], slots[j].category) << j;
        EXPECT_EQ(s[38], slots[j].nameIndex) << j;
        EXPECT_EQ(s[39], slots[j].key) << j;
        EXPECT_EQ(s[40], j);
        EXPECT_EQ(s[41], 0);
        EXPECT_EQ(s[42], 0x5A);
        for (int i = 43; i < 88; ++i) ASSERT_EQ(s[i], 0) << j << "/" << i;
    }
}

TEST(FactoryProfile, ProfilesDifferOnlyInNameDigitAndColour) {
    const std::uint8_t colours[5][3] = {{9, 9, 0}, {0, 9, 0}, {0, 9, 9}, {9, 0, 9}, {9, 0, 0}};
    const DeviceProfile first = FactoryProfile(0);
    std::set<std::uint16_t> sums;
    for (int k = 0; k < 5; ++k) {
        const DeviceProfile p = FactoryProfile(k);
        EXPECT_EQ(p.ProfileName(), u"Default" + std::u16string(1, char16_t(u'1' + k)));
        EXPECT_EQ(0, std::memcmp(p.ProfileColor, colours[k], 3));
        DeviceProfile q = p;
        q.Name[14] = first.Name[14];
        std::memcpy(q.ProfileColor, first.ProfileColor, 3);
        q.Checksum = first.Checksum;
        EXPECT_EQ(0, std::memcmp(&q, &first, kDeviceProfileSize)) << k;
        sums.insert(p.Checksum);
    }
    EXPECT_EQ(sums.size(), 5u);
}

TEST(ResetProfiles, SelectsOneAllOrNone) {
    struct Case {
        int index;
        std::set<int> reset;
    };
    const Case cases[] = {{2, {2}}, {-1, {0, 1, 2, 3, 4}}, {5, {}}, {0, {0}}, {4, {4}}};
    for (const Case& c : cases) {
        ProfileTable t;
        for (auto& p : t.Profiles) std::memset(&p, 0xAB, sizeof p);
        ResetProfiles(t, c.index);
        EXPECT_FALSE(t.ProfilesBusy);
        for (int k = 0; k < 5; ++k) {
            const DeviceProfile f = FactoryProfile(k);
            const bool isFactory = std::memcmp(&t.Profiles[k], &f, sizeof f) == 0;
            EXPECT_EQ(isFactory, c.reset.count(k) == 1) << "index " << c.index << " profile " << k;
        }
    }
}

TEST(ProfileTable, BusyScopeRestoresWhatItFound) {
    ProfileTable t;
    {
        ProfilesBusyScope outer(t);
        EXPECT_TRUE(t.ProfilesBusy);
        {
            ProfilesBusyScope inner(t);
            ResetProfiles(t, 1);  // nests a third time
            EXPECT_TRUE(t.ProfilesBusy);
        }
        EXPECT_TRUE(t.ProfilesBusy);
    }
    EXPECT_FALSE(t.ProfilesBusy);
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&t.Profiles[3]) -
                  reinterpret_cast<const std::uint8_t*>(&t.Profiles[0]),
              3 * 2284);
}

TEST(ColourScale, ConvertsBothWays) {
    const std::uint8_t shown[10] = {0, 28, 57, 85, 113, 142, 170, 198, 227, 255};
    for (std::uint8_t v = 0; v < 10; ++v) EXPECT_EQ(ComponentToScreen(v), shown[v]);
    EXPECT_EQ(ComponentToScreen(200), 255);
    const std::pair<std::uint8_t, std::uint8_t> back[] = {{28, 0}, {85, 3}, {198, 6}, {255, 9}, {0, 0}};
    for (auto [c, v] : back) EXPECT_EQ(ScreenToComponent(c), v) << int(c);
}

TEST(FunctionTemplates, AreWellFormed) {
    std::set<std::string_view> names;
    for (const FunctionTemplate& t : FunctionTemplates) {
        EXPECT_TRUE(names.insert(t.menuItem).second) << t.menuItem;
        const ButtonFunction& f = t.function;
        EXPECT_EQ(f.ButtonIndex, 0) << t.menuItem;
        EXPECT_EQ(f.Check, f.EventCount ^ 0x5A) << t.menuItem;
        EXPECT_FALSE(t.englishName.empty());
        EXPECT_EQ(EnglishFunctionName(f.NameIndex), t.englishName) << t.menuItem;
        for (std::size_t i = f.EventCount; i < kMaxEvents; ++i) EXPECT_EQ(f.Events[i], 0) << t.menuItem;
    }
    struct Row {
        std::string_view item;
        std::uint8_t category, nameIndex, key, count, mask0;
        std::array<std::uint8_t, 6> events;
    };
    const Row rows[] = {
        {"MacroManagement", 7, 7, 0, 0, 0, {}},
        {"MouseBtnLDBClick", 0, 16, 0, 4, 0x05, {0x87, 0x87, 0x87, 0x87}},
        {"Copy", 5, 36, 0, 4, 0x03, {0x7F, 0x03, 0x03, 0x7F}},
        {"Cancel", 5, 45, 0, 4, 0x03, {0x7F, 0x1A, 0x1A, 0x7F}},
        {"CloseWindow", 6, 48, 0, 4, 0x03, {0x83, 0x48, 0x48, 0x83}},
        {"Max", 6, 50, 0, 6, 0x13, {0x83, 0x39, 0x39, 0x83, 0x18, 0x18}},
        {"Min", 6, 51, 0, 6, 0x13, {0x83, 0x39, 0x39, 0x83, 0x0E, 0x0E}},
        {"Execute", 6, 53, 0, 4, 0x03, {0x85, 0x12, 0x12, 0x85}},
        {"MediaCenter", 4, 22, 0x7C, 0, 0, {}},
        {"WindowGUI", 5, 57, 0x85, 0, 0, {}},
        {"KeyDisable", 8, 56, 0, 1, 0x00, {0}},
    };
    for (const Row& r : rows) {
        const FunctionTemplate* t = FindFunctionTemplate(r.item);
        ASSERT_NE(t, nullptr) << r.item;
        const ButtonFunction& f = t->function;
        EXPECT_EQ(f.Category, r.category) << r.item;
        EXPECT_EQ(f.NameIndex, r.nameIndex) << r.item;
        EXPECT_EQ(f.SingleKey, r.key) << r.item;
        EXPECT_EQ(f.EventCount, r.count) << r.item;
        EXPECT_EQ(f.PressMask[0], r.mask0) << r.item;
        for (std::size_t i = 0; i < r.count; ++i) EXPECT_EQ(f.Events[i], r.events[i]) << r.item << " " << i;
    }
    EXPECT_EQ(FindFunctionTemplate("Editor"), nullptr);
    EXPECT_EQ(FunctionTemplates.size(), 46u);
}

}  // namespace
}  // namespace talvaron
