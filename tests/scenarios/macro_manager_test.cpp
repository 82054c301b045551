// The macro manager through the running program: macros created, named, recorded through the
// keyboard hook, deleted and assigned; what macro.ruv then holds and what Apply sends for the
// button. Each script closes the window before it ends (a script that ends inside the window
// cancels it).
#include "scenario_fixture.h"
#include "frame_text.h"

#include <cstdio>

#include "macros/macro_store.h"
#include "macros/setup_form.h"
#include "records/key_numbers.h"

namespace talvaron::test {
namespace {

class MacroManager : public ScenarioTest {
protected:
    std::filesystem::path MacroFile() const { return MacroFilePath(dir.path()); }
    MacroStore StoredMacros() const {
        MacroStore store;
        LoadMacroFile(store, MacroFile(), true);
        return store;
    }
    // A file with the given macros, each a single press and release of A.
    void WriteMacros(const std::vector<std::u16string>& names, std::uint8_t repeatCount = 1) {
        MacroStore store;
        ButtonSlot working{};
        for (const auto& name : names) {
            const int i = NewMacro(store, working);
            ASSERT_GE(i, 0);
            AppendEvent(working, 0x01, true);
            AppendEvent(working, 0x01, false);
            working.RepeatCount = repeatCount;
            ASSERT_TRUE(RenameMacro(store, working, i, name));
        }
        ASSERT_TRUE(SaveMacroFile(store, MacroFile()));
    }
    std::string Open() { return "start\nplug\nwait 300\nclick buttons Btn3\nmenu MacroManagement\n"; }
};

// New, name, record (auto-repeat ignored, F13 withheld but not recorded), OK: the file holds the
// macro, the button shows its name and Apply sends its events.
TEST_F(MacroManager, NewMacroRecordedAndAssigned) {
    ASSERT_EQ(Play(Open() + "click setup BUTTON_New\ntype Burst\nkey 0x0D\nclick setup BUTTON_Start_Record\n"
                            "key A down\nkey A down\nkey A down\nkey 0x7C\nkey A up\nkey B\n"
                            "click setup BUTTON_Start_Record\nshow setup\nclick setup BUTTON_OK\nstate\nshow buttons\n"
                            "click main BUTTON_APPLY\nwait 3000\n"),
              0)
        << err.str();
    EXPECT_TRUE(Said("key 0x7C down: withheld"));
    // The switches say what they do.
    EXPECT_TRUE(Said("BUTTON_Delay_ON_OFF\tThe delay time between the recording button\tchecked enabled"));
    EXPECT_TRUE(Said("repeat2\tRepeat until the button is pressed again\tunchecked enabled"));
    EXPECT_TRUE(Said("key sequence: 4 shown enabled: +A -A +B -B")) << out.str();
    EXPECT_TRUE(Said("recording: off, hook: none"));
    EXPECT_TRUE(Said("windows: main"));
    EXPECT_TRUE(Said("Btn3\tBurst\tunchecked enabled"));
    const MacroStore store = StoredMacros();
    ASSERT_EQ(MacroCount(store), 1u);
    const ButtonSlot& m = store.Image.Records[0];
    EXPECT_EQ(m.MacroName(), u"Burst");
    ASSERT_EQ(m.Function.EventCount, 4);
    EXPECT_EQ(m.Function.Events[0], 0x01);
    EXPECT_EQ(m.Function.Events[2], 0x02);
    EXPECT_EQ(m.Function.PressMask[0], 0x05);
    const std::string a = Code(0x01), b = Code(0x02);
    EXPECT_TRUE(ContainsRun(ReceivedFrames(World()), {"51 00 02 04 5e 05", "51 04 00 00 00 00", "51 08 " + a + " " + a + " " + b + " " + b}));
    // The atomic write leaves no temporary file behind.
    for (const auto& e : std::filesystem::directory_iterator(MacroFile().parent_path()))
        EXPECT_TRUE(e.path().filename() == "macro.ruv" || e.path().extension() == ".pro" ||
                    e.path().extension() == ".ini")
            << e.path();
}

// OK when macro.ruv cannot be written (a folder is in its place): the message names the file and
// the reason, the window stays open with the new macro, and OK again, once the folder is gone,
// stores it and assigns it.
TEST_F(MacroManager, OkThatCannotWriteTheFileKeepsTheWindowOpenForAnotherTry) {
    std::filesystem::create_directories(MacroFile());
    ASSERT_EQ(Play(Open() + "click setup BUTTON_New\ntype Burst\nkey 0x0D\nclick setup BUTTON_Start_Record\n"
                            "key A\nclick setup BUTTON_Start_Record\nclick setup BUTTON_OK\nstate\nshow setup\n"
                            "remove config/macro.ruv\nclick setup BUTTON_OK\nstate\nshow buttons\n"),
              0)
        << err.str();
    const std::string s = out.str();
    // The file and the system's reason ("Is a directory" here, "Access denied" on Windows).
    const std::string message =
        "> click setup BUTTON_OK\nmessage box: Unable to write to " + MacroFile().string() + ": ";
    const auto failed = s.find(message);
    ASSERT_NE(failed, std::string::npos) << s;
    EXPECT_NE(s[failed + message.size()], '\n') << "the message gives no reason";
    const auto retried = s.find("> remove config/macro.ruv\n");
    ASSERT_NE(retried, std::string::npos) << s;
    EXPECT_NE(s.find("windows: setup main\n", failed), std::string::npos) << s;
    EXPECT_NE(s.find(", selected 0\n  0 Burst *\n", failed), std::string::npos) << s;
    EXPECT_NE(s.find("key sequence: 2 shown enabled: +A -A\n", failed), std::string::npos) << s;
    EXPECT_EQ(s.find("message box:", retried), std::string::npos) << s;
    EXPECT_NE(s.find("windows: main\n", retried), std::string::npos) << s;
    EXPECT_NE(s.find("Btn3\tBurst\tunchecked enabled\n", retried), std::string::npos) << s;
    const MacroStore store = StoredMacros();
    ASSERT_EQ(MacroCount(store), 1u);
    EXPECT_EQ(store.Image.Records[0].MacroName(), u"Burst");
    EXPECT_EQ(store.Image.Records[0].Function.EventCount, 2);
}

// While recording, the key sequence follows its last event; a stored macro is shown from its first.
TEST_F(MacroManager, ALongMacroIsShownFromItsFirstEvent) {
    WriteMacros({u"One"});
    std::string keys;
    for (const char* k : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"}) keys += std::string("key ") + k + "\n";
    ASSERT_EQ(Play(Open() + "row setup 0\nclick setup BUTTON_Start_Record\n" + keys +
                   "show setup\nclick setup BUTTON_Start_Record\nclick setup BUTTON_OK\n"),
              0)
        << err.str();
    const std::string recorded = Take();
    EXPECT_NE(recorded.find("key sequence: 24 shown"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("key sequence shown from row 9 of 15 visible"), std::string::npos) << recorded;
    ASSERT_EQ(Play("click buttons Btn3\nmenu MacroManagement\nrow setup 0\nshow setup\nclick setup BUTTON_CANCEL\n"), 0)
        << err.str();
    EXPECT_TRUE(Said("key sequence shown from row 0 of 15 visible")) << out.str();
}

// A recording stops by itself at 39 rows with the delay switch on and at 40 with it off.
TEST_F(MacroManager, RecordingStopsAtTheRowLimit) {
    WriteMacros({u"One"});
    std::string keys;
    for (const char* k : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U"})
        keys += std::string("key ") + k + "\n";
    ASSERT_EQ(Play(Open() + "row setup 0\nclick setup BUTTON_Start_Record\n" + keys + "show setup\n" +
                   "click setup BUTTON_Delay_ON_OFF\nclick setup BUTTON_Start_Record\n" + keys + "show setup\n" +
                   "click setup BUTTON_CANCEL\n"),
              0)
        << err.str();
    const std::string s = out.str();
    const auto first = s.find("key sequence: 39 shown enabled");
    ASSERT_NE(first, std::string::npos) << s;
    EXPECT_NE(s.find("key sequence: 40 shown enabled", first), std::string::npos) << s;
    EXPECT_NE(s.find("recording: off, hook: none", first), std::string::npos) << s;
    // The 20th key's release was the 40th transition: once stopped, the 21st key passes on.
    EXPECT_NE(s.find("key 0x55 down: passed on"), std::string::npos) << s;
}

// Another program in front stops the capture (keys pass on, no rows); back, it resumes. A
// recording that captured nothing keeps the macro's events.
TEST_F(MacroManager, DeactivationPausesRecordingAndAnEmptyRecordingKeepsTheEvents) {
    WriteMacros({u"One"});
    ASSERT_EQ(Play(Open() + "row setup 0\nclick setup BUTTON_Start_Record\nkey B\nactivate other\nkey C\n"
                            "activate setup\nkey D\nclick setup BUTTON_Start_Record\nshow setup\n"
                            "click setup BUTTON_Start_Record\nclick setup BUTTON_Start_Record\nshow setup\n"
                            "click setup BUTTON_CANCEL\n"),
              0)
        << err.str();
    EXPECT_TRUE(Said("key 0x43 down: passed on"));
    EXPECT_TRUE(Said("key 0x44 down: withheld"));
    const std::string s = out.str();
    const auto recorded = s.find("key sequence: 4 shown enabled: +B -B +D -D");
    ASSERT_NE(recorded, std::string::npos) << s;
    EXPECT_NE(s.find("key sequence: 4 shown enabled: +B -B +D -D", recorded + 10), std::string::npos) << s;
    // Cancel: the file is as it was.
    EXPECT_EQ(StoredMacros().Image.Records[0].Function.Events[0], 0x01);
}

// Naming: a name another macro has, or Esc, discards the new row; 15 characters at most.
TEST_F(MacroManager, DuplicateNameAndEscDiscardTheNewRow) {
    WriteMacros({u"One", u"Two"});
    const std::vector<std::uint8_t> before = ReadBytes(MacroFile());
    ASSERT_EQ(Play(Open() + "click setup BUTTON_New\ntype One\nkey 0x0D\nshow setup\nclick setup BUTTON_New\n"
                            "show setup\nkey 0x1B\nshow setup\nclick setup BUTTON_New\ntype ABCDEFGHIJKLMNOPQ\n"
                            "key 0x0D\nshow setup\nclick setup BUTTON_CANCEL\n"),
              0)
        << err.str();
    const std::string s = out.str();
    EXPECT_NE(s.find("macros: 2 shown enabled, selected 0\n  0 One *\n  1 Two\n"), std::string::npos) << s;
    EXPECT_NE(s.find("macros: 3 shown disabled, selected 2"), std::string::npos) << "naming disables the list";
    EXPECT_NE(s.find("macros: 2 shown enabled, selected 1\n  0 One\n  1 Two *\n"), std::string::npos) << s;
    EXPECT_NE(s.find("  2 ABCDEFGHIJKLMNO *\n"), std::string::npos) << s;
    EXPECT_EQ(ReadBytes(MacroFile()), before) << "Cancel writes nothing";
}

// Delete asks first; OK deletes and the file changes only with the window's OK.
TEST_F(MacroManager, DeleteAsksFirst) {
    WriteMacros({u"One", u"Two"});
    ASSERT_EQ(Play(Open() + "row setup 0\nclick setup BUTTON_Delete\nstate\nclick hint BUTTON_CANCEL\nshow setup\n"
                            "click setup BUTTON_Delete\nclick hint BUTTON_OK\nshow setup\nclick setup BUTTON_OK\n"
                            "show buttons\n"),
              0)
        << err.str();
    EXPECT_TRUE(Said("windows: hint setup main")) << out.str();
    const std::string s = out.str();
    EXPECT_NE(s.find("macros: 2 shown enabled, selected 0"), std::string::npos) << s;
    EXPECT_NE(s.find("macros: 1 shown enabled, selected 0\n  0 Two *\n"), std::string::npos) << s;
    EXPECT_TRUE(Said("Btn3\tTwo\tunchecked enabled"));
    const MacroStore store = StoredMacros();
    ASSERT_EQ(MacroCount(store), 1u);
    EXPECT_EQ(store.Image.Records[0].MacroName(), u"Two");
}

// With 100 macros New is disabled; a button whose macro is gone from the file opens with none
// selected, and recording then asks for a macro first.
TEST_F(MacroManager, FullStoreAndMissingMacro) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 100; ++i) names.push_back(std::u16string(u"M").append(Utf8ToUtf16(std::to_string(i))));
    WriteMacros(names);
    ASSERT_EQ(Play(Open() + "row setup 5\nshow setup\nclick setup BUTTON_OK\nshow buttons\n"), 0) << err.str();
    EXPECT_TRUE(Said("BUTTON_New\tNew\tunchecked disabled"));
    EXPECT_TRUE(Said("Btn3\tM5\tunchecked enabled"));
    WriteMacros({u"Other"});
    Take();
    ASSERT_EQ(Play("click buttons Btn3\nmenu MacroManagement\nshow setup\nclick setup BUTTON_Start_Record\nstate\n"
                   "click hint BUTTON_OK1\nshow setup\nclick setup BUTTON_OK\nshow buttons\n"),
              0)
        << err.str();
    EXPECT_TRUE(Said("macros: 1 shown enabled, selected -1"));
    EXPECT_TRUE(Said("windows: hint setup main"));
    EXPECT_TRUE(Said("recording: off, hook: none"));
    EXPECT_TRUE(Said("Btn3\tM5\tunchecked enabled")) << "OK without a selection keeps the button";
}

// The repeat count takes digits only (Backspace included) and stays within 1..255; it is stored
// with the macro.
TEST_F(MacroManager, RepeatCountEdit) {
    WriteMacros({u"One"}, 3);
    ASSERT_EQ(Play(Open() + "row setup 0\nfocus setup repeat\ntype x\nkey 0x08\nshow setup\ntype 00\nshow setup\n"
                            "click setup BUTTON_OK\n"),
              0)
        << err.str();
    const std::string s = out.str();
    EXPECT_NE(s.find("repeat count: \"3\" shown enabled focused"), std::string::npos) << s;
    EXPECT_NE(s.find("repeat count: \"255\" shown enabled focused"), std::string::npos) << s;
    EXPECT_EQ(StoredMacros().Image.Records[0].RepeatCount, 255);
}

}  // namespace
}  // namespace talvaron::test
