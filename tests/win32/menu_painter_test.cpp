// A menu painter on Windows' own menus: installed, it measures and paints the windows the system
// creates for a tracked menu (frame, entries, the background from what lay behind the menu) with the
// system's menu font and measurements; removed, the menus are the system's again.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/menu.h"
#include "platform/win32/menu_system.h"
#include "e2e/msaa_menu.h"

namespace talvaron {
namespace {

constexpr Color kFrame = MakeColor(255, 0, 0);
constexpr Color kWhite = MakeColor(255, 255, 255);

// Paints the entries as what lay behind them with the green taken out, the highlighted one black,
// and a red outline; remembers what it was told.
class RecordingPainter : public MenuPainter {
public:
    std::vector<std::string> calls;
    std::vector<std::u16string> measured;
    MenuSystemLook system;
    Bitmap behind;  // of the top level

    void BeginRun(const MenuSystemLook* s) override {
        calls.push_back(s ? "begin" : "begin without the system's look");
        if (s) system = *s;
    }
    void EndRun() override { calls.push_back("end"); }
    void MeasureEntry(const MenuItemLook& entry, int level, int& width, int& height) override {
        measured.push_back(entry.Text + u"@" + static_cast<char16_t>(u'0' + level));
        width = 150;
        height = entry.Separator ? 8 : 24;
    }
    int FrameThickness() const override { return 3; }
    void OpenLevel(int level, const void*, const PixelRect& area, const MenuBackdrop& backdrop) override {
        calls.push_back("open " + std::to_string(level));
        if (level == 0) behind = backdrop(area, 0);
    }
    void PaintBackground(int, Bitmap& window) override { window = WithoutGreen(behind, 0, 0, window.width, window.height); }
    void PaintEntry(int, const MenuItemLook& entry, int x, int y, Bitmap& item) override {
        item = entry.Highlighted ? Bitmap(item.width, item.height) : WithoutGreen(behind, x, y, item.width, item.height);
    }
    void PaintFrame(int, Bitmap& window) override {
        for (int x = 0; x < window.width; ++x) window.SetPixel(x, 0, kFrame), window.SetPixel(x, window.height - 1, kFrame);
        for (int y = 0; y < window.height; ++y) window.SetPixel(0, y, kFrame), window.SetPixel(window.width - 1, y, kFrame);
    }
    void LevelClosed(int level) override { calls.push_back("closed " + std::to_string(level)); }

private:
    static Bitmap WithoutGreen(const Bitmap& from, int x, int y, int w, int h) {
        Bitmap out(w, h);
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                const Color c = from.Pixel(x + col, y + row);
                out.SetPixel(col, row, MakeColor(RedOf(c), 0, BlueOf(c)));
            }
        return out;
    }
};

// What the screen showed of the open menu.
struct Seen {
    bool found = false;
    RECT window{};
    Color corner = 0, entry = 0;
};
Seen g_seen;
PopupMenu* g_menu = nullptr;

void CALLBACK LookAtMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (HWND popup = FindWindowW(L"#32768", nullptr); popup && IsWindowVisible(popup)) {
        g_seen.found = true;
        GetWindowRect(popup, &g_seen.window);
        HDC screen = GetDC(nullptr);
        g_seen.corner = GetPixel(screen, g_seen.window.left, g_seen.window.top);
        POINT client{0, 0};
        ClientToScreen(popup, &client);
        g_seen.entry = GetPixel(screen, client.x + 40, client.y + 12);
        ReleaseDC(nullptr, screen);
    }
    g_menu->Dismiss();
}

class MenuPainterOnWindows : public ::testing::Test {
protected:
    void SetUp() override {
        menu.Items.Add("First", u"First");
        menu.Items.Add("N1", u"-");
        menu.Items.Add("Sub", u"More").Add("Inner", u"Inner");
        // A white window of the program's behind the menu.
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = L"TalvaronMenuPainterTest";
        RegisterClassW(&wc);
        white = CreateWindowExW(0, wc.lpszClassName, L"menu test", WS_POPUP | WS_VISIBLE, 0, 0, 500, 400,
                                nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(white, nullptr);
        UpdateWindow(white);
    }
    void TearDown() override {
        SetMenuPainter(desktop, nullptr);
        DestroyWindow(white);
    }
    // Opens the menu and looks at it while it shows.
    Seen Open() {
        g_seen = Seen();
        g_menu = &menu;
        SetTimer(nullptr, 0, 400, LookAtMenu);
        menu.Popup(60, 50);
        return g_seen;
    }

    Application app{ClockKind::Real};
    Desktop desktop{app};
    PopupMenu menu{desktop};
    HWND white = nullptr;
};

TEST_F(MenuPainterOnWindows, PaintsTheSystemsMenuWindowsUntilRemoved) {
    auto painter = std::make_shared<RecordingPainter>();
    ASSERT_TRUE(SetMenuPainter(desktop, painter));
    EXPECT_EQ(GetMenuPainter(desktop), painter.get());

    const Seen seen = Open();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.corner, kFrame);
    // The first entry shows what lay behind it (the white window) as the painter made it.
    EXPECT_EQ(seen.entry, MakeColor(255, 0, 255));
    EXPECT_EQ(painter->behind.Pixel(painter->behind.width / 2, painter->behind.height / 2), kWhite);
    // The entries take the painter's sizes; only the tracked menu's own are on the top level.
    EXPECT_GE(seen.window.right - seen.window.left, 150);
    EXPECT_GE(seen.window.bottom - seen.window.top, 24 + 8 + 24);
    for (const char16_t* entry : {u"First@0", u"@0", u"More@0"})
        EXPECT_NE(std::find(painter->measured.begin(), painter->measured.end(), entry), painter->measured.end())
            << std::string(entry, entry + std::char_traits<char16_t>::length(entry));
    EXPECT_EQ(painter->calls, (std::vector<std::string>{"begin", "open 0", "closed 0", "end"}));

    // The run had the system's menu font and measurements at the window's DPI.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const TextFont& font = painter->system.Font;
    EXPECT_EQ(font.face, std::u16string(reinterpret_cast<const char16_t*>(metrics.lfMenuFont.lfFaceName)));
    EXPECT_EQ(font.pixelHeight, std::abs(metrics.lfMenuFont.lfHeight));
    EXPECT_EQ(font.bold, metrics.lfMenuFont.lfWeight >= FW_SEMIBOLD);
    EXPECT_EQ(font.dpi, static_cast<int>(WindowDpi(white)));
    EXPECT_EQ(painter->system.Metrics.MenuHeight, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(painter->system.Metrics.FrameWidth, GetSystemMetrics(SM_CXDLGFRAME));

    // Removed, the import is the system's again: nothing more reaches the painter.
    ASSERT_TRUE(SetMenuPainter(desktop, nullptr));
    EXPECT_EQ(GetMenuPainter(desktop), nullptr);
    const std::size_t calls = painter->calls.size();
    const Seen plain = Open();
    ASSERT_TRUE(plain.found);
    EXPECT_NE(plain.corner, kFrame);
    EXPECT_EQ(painter->calls.size(), calls);
}

// What a screen reader reads of the open menu, as Windows' menu support reads it (msaa_menu.h):
// each entry's caption and check mark, whether the menu is skinned by the painter (its entries
// become owner-drawn as it shows), drawn by the program or the system's plain one. The reading
// is done here, in the menu's process: Wine keeps a program's menus to that program, so another
// process cannot read them there (msaa-tree.exe --menus reports what Wine answers), while Windows
// reads them from any process.
std::vector<msaamenu::Entry> g_read;
std::wstring g_readProblem;
bool g_readDone = false;
void CALLBACK ReadMenu(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    const std::vector<HWND> menus = msaamenu::ShownMenus();
    g_readDone = !menus.empty() && msaamenu::ReadEntries(menus.front(), g_read, g_readProblem);
    g_menu->Dismiss();
}

TEST_F(MenuPainterOnWindows, ScreenReadersReadEachEntrysCaptionAndCheckMark) {
    menu.Items.Find("First")->Checked = true;
    menu.Items.Add("Gray", u"Not now").Enabled = false;
    menu.Items.Add("Plain", u"Plain entry");
    const struct {
        const char* how;
        bool painter, ownerDraw;
    } cases[] = {{"skinned by the painter", true, false}, {"drawn by the program", false, true}, {"plain", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(SetMenuPainter(desktop, c.painter ? std::make_shared<RecordingPainter>() : nullptr));
        menu.OwnerDraw = c.ownerDraw;
        g_read.clear();
        g_readDone = false;
        g_menu = &menu;
        SetTimer(nullptr, 0, 400, ReadMenu);
        menu.Popup(60, 50);
        ASSERT_TRUE(g_readDone) << std::string(g_readProblem.begin(), g_readProblem.end());
        ASSERT_EQ(g_read.size(), 5u);
        const struct {
            const wchar_t* name;
            bool checked, disabled, separator, submenu;
        } want[] = {{L"First", true, false, false, false},
                    {L"", false, false, true, false},
                    {L"More", false, false, false, true},
                    {L"Not now", false, true, false, false},
                    {L"Plain entry", false, false, false, false}};
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            const msaamenu::Entry& e = g_read[i];
            EXPECT_EQ(e.name, want[i].name);
            EXPECT_EQ(e.checked, want[i].checked);
            if (!e.separator) EXPECT_EQ(e.disabled, want[i].disabled);  // the system marks separators disabled
            EXPECT_EQ(e.separator, want[i].separator);
            EXPECT_EQ(e.submenu, want[i].submenu);
            // An owner-drawn entry is named only by its MSAAMENUINFO.
            EXPECT_EQ(e.ownerDrawn, c.painter || c.ownerDraw);
            if (e.ownerDrawn && !e.separator) EXPECT_TRUE(e.namedByMsaaInfo);
        }
    }
}

TEST(MenuLookVersion, NtFromFiveOneOn) {
    const struct {
        bool nt;
        unsigned major, minor;
        bool supported;
    } cases[] = {
        {true, 5, 0, false}, {true, 5, 1, true},  {true, 5, 2, true},  {true, 6, 0, true},  {true, 6, 1, true},
        {true, 6, 3, true},  {true, 10, 0, true}, {true, 4, 10, false}, {false, 5, 1, false}, {false, 10, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MenuLookVersionSupported(c.nt, c.major, c.minor), c.supported)
            << c.nt << " " << c.major << "." << c.minor;
    EXPECT_TRUE(RunningWindowsTakesMenuLook());
}

}  // namespace
}  // namespace talvaron
