// Where the open and save dialogs start on Linux: never in the program's hidden settings folder
// but in the user's documents folder, and after a file was chosen in the folder it was chosen in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/application.h"
#include "platform/file_dialog.h"
#include "platform/form.h"
#include "support/test_support.h"

namespace talvaron {
namespace {

namespace fs = std::filesystem;

// Opens the dialog, notes the folder it shows and answers it with `typed` (a name in the folder
// shown), or cancels it when `typed` is empty.
fs::path Shown(Application& app, FileDialog& dialog, const std::string& typed) {
    fs::path shown;
    app.Schedule(50, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) shown = d->directory().absolutePath().toStdString();
        if (typed.empty() || !dialog.Choose(typed)) dialog.Cancel();
    });
    dialog.Execute();
    return shown;
}

TEST(QtFileDialogs, StartInTheDocumentsFolderThenInTheFolderLastUsed) {
    test::TempDir home;
    const fs::path config = home.path() / ".config", docs = home.path() / "Documents", other = home.path() / "profiles";
    fs::create_directories(config / "talvaron" / "config");
    fs::create_directories(docs);
    fs::create_directories(other);
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string keptConfig = oldConfig ? oldConfig : "";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", docs.c_str(), 1);
    Application app(ClockKind::Real);
    Desktop desktop(app);
    FileDialog save(desktop, FileDialog::Kind::Save), open(desktop, FileDialog::Kind::Open);
    for (FileDialog* d : {&save, &open}) {
        d->InitialDir = config / "talvaron" / "config";
        d->DefaultExt = u".pro";
        d->Filter = u"Gaming Mouse Profile|*.pro";
    }
    open.Options |= kOfFileMustExist;
    // A folder outside the settings is kept as it is given.
    FileDialog elsewhere(desktop, FileDialog::Kind::Save);
    elsewhere.InitialDir = other;
    EXPECT_EQ(Shown(app, elsewhere, ""), other);

    EXPECT_EQ(Shown(app, save, ""), docs) << "cancelled: nothing is remembered";
    EXPECT_EQ(Shown(app, open, ""), docs);
    // A file saved in another folder: both dialogs start there from now on.
    EXPECT_EQ(Shown(app, save, (other / "mine.pro").string()), docs);
    EXPECT_EQ(save.FileName, other / "mine.pro");
    std::FILE* f = std::fopen((other / "mine.pro").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(Shown(app, open, "mine.pro"), other);
    EXPECT_EQ(open.FileName, other / "mine.pro");
    EXPECT_EQ(Shown(app, save, ""), other);
    unsetenv("XDG_DOCUMENTS_DIR");
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", keptConfig.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace talvaron
