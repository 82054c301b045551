// The open and save dialogs of the in-memory desktop: which typed names they accept and what they
// make of them, and how a showing ends.
#include <gtest/gtest.h>

#include <string>

#include "platform/application.h"
#include "platform/file_dialog.h"
#include "platform/form.h"
#include "platform/headless/desktop_model.h"
#include "platform/text.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;

TEST(FileDialogModel, ChecksTypedNamesAsTheSystemDoes) {
    test::TempDir dir;
    fs::create_directories(dir / "sub");
    test::WriteText(dir / "there.pro", "x");
    struct Case {
        FileDialog::Kind kind;
        unsigned options;
        const char16_t* defaultExt;
        const char* typed;   // relative to the dialog's folder
        const char* chosen;  // relative to the folder; null: refused, the dialog stays open
        const char* refusal;
    };
    const unsigned open = kOfPathMustExist | kOfFileMustExist;
    const Case cases[] = {
        {FileDialog::Kind::Save, 0, u".pro", "mine", "mine.pro", nullptr},
        {FileDialog::Kind::Save, 0, u"pro", "mine", "mine.pro", nullptr},
        {FileDialog::Kind::Save, 0, u".pro", "mine.txt", "mine.txt", nullptr},
        {FileDialog::Kind::Save, 0, u"", "mine", "mine", nullptr},
        {FileDialog::Kind::Save, 0, u".pro", "Профиль 1", "Профиль 1.pro", nullptr},
        // Without "path must exist" the save dialog takes a name in a missing folder.
        {FileDialog::Kind::Save, 0, u".pro", "gone/mine", "gone/mine.pro", nullptr},
        {FileDialog::Kind::Save, kOfPathMustExist, u".pro", "gone/mine", nullptr, "path not found: gone"},
        {FileDialog::Kind::Save, 0, u".pro", "sub", nullptr, "not a file: sub"},
        {FileDialog::Kind::Open, open, u".pro", "there", "there.pro", nullptr},
        {FileDialog::Kind::Open, open, u".pro", "sub/../there.pro", "there.pro", nullptr},
        {FileDialog::Kind::Open, open, u".pro", "none", nullptr, "file not found: none.pro"},
        {FileDialog::Kind::Open, 0, u".pro", "none", "none.pro", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Application app(ClockKind::Virtual);
        Desktop desk(app);
        FileDialog dialog(desk, c.kind);
        dialog.DefaultExt = c.defaultExt;
        dialog.InitialDir = dir.path();
        dialog.Options = c.options;
        bool answered = false, listed = false;
        app.Schedule(10, [&] {
            listed = ModelOf(desk).OpenFileDialogs == std::vector<FileDialog*>{&dialog};
            answered = dialog.Choose(PathFromUtf8(c.typed));
            if (!answered) {
                EXPECT_TRUE(dialog.IsOpen());
                dialog.Cancel();
            }
        });
        const bool chosen = dialog.Execute();
        EXPECT_TRUE(listed);
        EXPECT_TRUE(ModelOf(desk).OpenFileDialogs.empty());
        EXPECT_EQ(chosen, c.chosen != nullptr);
        EXPECT_EQ(answered, chosen);
        if (c.chosen) {
            EXPECT_EQ(dialog.FileName, (dir / PathFromUtf8(c.chosen)).lexically_normal());
        }
        const auto& events = ModelOf(desk).Events;
        if (c.refusal) {
            ASSERT_EQ(events.size(), 1u);
            const std::string why(c.refusal);
            const auto colon = why.find(": ");
            EXPECT_EQ(events[0], "file dialog: " + why.substr(0, colon + 2) +
                                     PathToUtf8((dir / PathFromUtf8(why.substr(colon + 2))).lexically_normal()));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }
}

// A showing ends with the program, and a dialog that is showing cannot be shown a second time.
TEST(FileDialogModel, ShowingEndsWithTheProgramAndDoesNotNest) {
    Application app(ClockKind::Virtual);
    Desktop desk(app);
    SaveDialog dialog(desk);
    bool nested = true;
    app.Schedule(10, [&] { nested = dialog.Execute(); });
    app.Schedule(20, [&] { app.Terminate(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(nested);
    EXPECT_FALSE(dialog.IsOpen());
    EXPECT_TRUE(ModelOf(desk).OpenFileDialogs.empty());
    EXPECT_FALSE(dialog.Choose("late.pro"));
}

}  // namespace
}  // namespace talvaron
