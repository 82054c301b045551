// Clicks whose press and release reach the program together (a fast click, a touchpad tap, a click
// sent by another program on a busy machine) do what a click made at a hand's pace does.
#include "scenario_fixture.h"

namespace talvaron::test {
namespace {

// The transcript of a script played on a fresh desktop, with each "tap" step written as the
// "click" it stands for, so that the two ways of clicking can be compared line by line.
std::string Transcript(const std::string& script) {
    OwnWorld own;
    EXPECT_TRUE(own.Plays(script));
    std::string t = own.out.str();
    for (std::size_t at = t.find("> tap "); at != std::string::npos; at = t.find("> tap ", at))
        t.replace(at, 6, "> click ");
    return t;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

TEST(QuickClick, ATapDoesWhatAClickDoes) {
    struct Case {
        const char* what;
        std::string steps;   // with CLICK where the click under test goes
        const char* shows;   // a line the transcript holds only when that click took effect
    };
    const std::string open = "start\nplug\nwait 300\n";
    const Case cases[] = {
        {"push button", "CLICK main \"DPI Page\"\nstate\n", "page: dpi\n"},
        {"radio", "CLICK main Profile3\nstate\n", "displayed profile: 3\n"},
        {"slider track", "CLICK buttons \"Slider Pointer Speed\" at 6 9\nshow buttons\n",
         "Spin Pointer Speed\t-4\t"},
        {"spin arrow", "CLICK buttons \"Spin Pointer Speed\" up\nshow buttons\n", "Spin Pointer Speed\t1\t"},
        {"button item and its menu", "CLICK buttons Btn3\nshow menu\nmenu MouseBtnRight\nshow buttons\n",
         "Btn3\tRight Click\t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string clicked = Transcript(open + Replace(c.steps, "CLICK", "click"));
        const std::string tapped = Transcript(open + Replace(c.steps, "CLICK", "tap"));
        EXPECT_NE(clicked.find(c.shows), std::string::npos) << clicked;
        EXPECT_EQ(tapped, clicked);
    }
}

// A tap on the window's close control hides it, and one on a page tab switches the page, however
// many taps come in a row.
TEST(QuickClick, TapsInARowEachCount) {
    const std::string t = Transcript(
        "start\nplug\nwait 300\ntap main \"DPI Page\"\ntap main \"Button Page\"\ntap main \"DPI Page\"\nstate\n"
        "tap main BUTTON_CANCEL\nstate\n");
    EXPECT_NE(t.find("page: dpi\n"), std::string::npos) << t;
    EXPECT_NE(t.find("main window: hidden\n"), std::string::npos) << t;
}

}  // namespace
}  // namespace talvaron::test
