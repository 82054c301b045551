// Choosing and switching the language through the running program.
#include "scenario_fixture.h"

#include "app/main_form.h"
#include "platform/ini.h"

namespace talvaron::test {
namespace {

using Languages = ScenarioTest;

TEST_F(Languages, TheSystemLanguageAndTheStoredCodeChooseTheTable) {
    struct Case {
        std::uint16_t system;
        const char* stored;  // nullptr: config-set.ini's value (follow the system)
        const char* languageItem;
    };
    const Case cases[] = {
        {0x0C04, nullptr, "中文(繁體)"},  // Chinese (Hong Kong)
        {0x0804, nullptr, "中文(简体)"},  // Chinese (PRC)
        {0x0407, nullptr, "English"},      // German
        {0x0409, "5", "Russian"},
        {0x0C04, "0", "English"},
        {0x0419, "3", "Russian"},          // an unknown code follows the system
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.languageItem);
        TempDir folder;
        AssembleProgramFolder(folder.path());
        if (c.stored) {
            std::filesystem::copy_file(folder / "config-set.ini", folder / "config.ini");
            IniWriteString(folder / "config.ini", "Setting", "Language", c.stored);
        }
        std::ostringstream o, e;
        sim::SimOptions opt;
        opt.ProgramFolder = folder.path();
        opt.LanguageId = c.system;
        opt.Out = &o;
        opt.Err = &e;
        sim::SimWorld w(opt);
        ASSERT_EQ(w.RunText("start\nshow main\n"), 0) << e.str();
        EXPECT_NE(o.str().find(std::string("Language\t") + c.languageItem + "\t"), std::string::npos) << o.str();
    }
}

TEST_F(Languages, ChoosingAnotherLanguageStoresItAndRelabelsEverything) {
    ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str();
    std::filesystem::remove(dir / "config.ini");
    // Choosing the language already stored writes nothing.
    ASSERT_EQ(Play("click main Language\nmenu LanguageRussian\n"), 0) << err.str();
    ASSERT_TRUE(std::filesystem::exists(dir / "config.ini"));
    EXPECT_EQ(IniReadString(dir / "config.ini", "Setting", "Language", ""), "5");
    std::filesystem::remove(dir / "config.ini");
    Take();
    ASSERT_EQ(Play("click main Language\nshow menu\nmenu LanguageRussian\ntray menu\nshow menu\nmenu dismiss\nshow main\n"), 0)
        << err.str();
    EXPECT_FALSE(std::filesystem::exists(dir / "config.ini"));
    const std::string t = out.str();
    // Every language is named in itself; the tray menu and the main skin speak Russian.
    EXPECT_NE(t.find("LanguageEng\tEnglish\nLanguageChS\t中文(简体)\nLanguageChT\t中文(繁體)\nLanguageRussian\tRussian\tchecked\n"),
              std::string::npos)
        << t;
    EXPECT_NE(t.find("Config\tПанель управления\n-\nExit\tВыход\n"), std::string::npos) << t;
    EXPECT_NE(t.find("BUTTON_CANCEL\tОтмена\t"), std::string::npos) << t;
    EXPECT_EQ(World().FirstRunning()->Program->Form1->LanguageCharset(), 204);
}

}  // namespace
}  // namespace talvaron::test
