// A save ended by force at every system call it makes: the save runs in a child process that
// this one traces, and the child is killed on entering its k-th system call, for k = 1, 2, ...
// until a save gets through. After each kill every file is the old or the new version (never a
// mix or a fragment), and the program starts with what is on disk.
#include "scenarios/scenario_fixture.h"

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <set>

#include "device/profile_files.h"
#include "macros/macro_store.h"
#include "settings/settings.h"

namespace talvaron::test {
namespace {

// Runs `save` in a traced child and kills it when it enters its k-th system call. True when the
// child finished before that (the save went through whole).
bool RunKilledAtSystemCall(const std::function<void()>& save, int k) {
    const pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        raise(SIGSTOP);
        save();
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int entries = 0;
    bool entering = true;
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0) {
            ADD_FAILURE() << "cannot trace the child";
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return true;
        }
        waitpid(child, &status, 0);
        signal = 0;
        if (WIFEXITED(status) || WIFSIGNALED(status)) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save itself failed";
            return true;
        }
        if (!WIFSTOPPED(status)) continue;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);  // an ordinary signal: pass it on
            continue;
        }
        if (entering && ++entries == k) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        entering = !entering;
    }
}

using Bytes = std::vector<std::uint8_t>;

class CrashDuringSave : public ScenarioTest {
protected:
    // Starts the program on the folder as it is and hands it to `check`; then stops it.
    void StartProgram(const std::function<void(sim::ProgramCopy&)>& check) {
        sim::SimOptions o;
        o.ProgramFolder = dir.path();
        o.KeepRunning = true;
        std::ostringstream transcript;
        o.Out = &transcript;
        sim::SimWorld world(o);
        sim::ProgramCopy& copy = world.Start({"Hide"});
        world.Advance(100);
        ASSERT_TRUE(copy.Running()) << transcript.str();
        check(copy);
    }

    // Kills `save` at every system call in turn. Before each run `restore` puts the old files
    // back; after each kill `verify` checks the files and returns a word for the state they are
    // in. The program is started once for each state seen. Returns the number of kills.
    int KillAtEveryStep(const std::function<void()>& restore, const std::function<void()>& save,
                        const std::function<std::string()>& verify,
                        const std::function<void(sim::ProgramCopy&, const std::string&)>& started) {
        std::set<std::string> states;
        int k = 1;
        for (; k < 10000; ++k) {
            restore();
            const bool finished = RunKilledAtSystemCall(save, k);
            SCOPED_TRACE(testing::Message() << "killed at system call " << k);
            const std::string state = verify();
            if (HasFailure()) return k;
            if (states.insert(state).second) StartProgram([&](sim::ProgramCopy& copy) { started(copy, state); });
            if (finished) break;
        }
        EXPECT_GE(states.size(), 2u) << "no kill fell between the old and the new version";
        return k - 1;
    }
};

TEST_F(CrashDuringSave, ProfileFilesAreOldOrNewAndTheProgramLoadsThem) {
    ProfileTable table;
    ResetProfiles(table, -1);
    ASSERT_TRUE(SaveProfiles(table, dir.path(), -1));
    std::vector<Bytes> oldFiles, newFiles;
    for (int j = 0; j < 5; ++j) oldFiles.push_back(ReadBytes(ProfileFilePath(dir.path(), j)));
    for (int j = 0; j < 5; ++j) {
        table.Profiles[j].SetProfileName(u"Saved " + std::u16string(1, char16_t(u'A' + j)));
        table.Profiles[j].ReportRate = kRate250;
    }
    std::vector<std::u16string> newNames;
    for (int j = 0; j < 5; ++j) newNames.push_back(table.Profiles[j].ProfileName());
    ASSERT_TRUE(SaveProfiles(table, dir.path(), -1));
    for (int j = 0; j < 5; ++j) newFiles.push_back(ReadBytes(ProfileFilePath(dir.path(), j)));

    const int kills = KillAtEveryStep(
        [&] {
            for (int j = 0; j < 5; ++j) WriteBytes(ProfileFilePath(dir.path(), j), oldFiles[j]);
        },
        [&] { SaveProfiles(table, dir.path(), -1); },
        [&] {
            std::string state;
            for (int j = 0; j < 5; ++j) {
                const Bytes now = ReadBytes(ProfileFilePath(dir.path(), j));
                EXPECT_TRUE(now == oldFiles[j] || now == newFiles[j]) << "profile " << j + 1 << " is neither old nor new";
                EXPECT_TRUE(ReadProfileFile(ProfileFilePath(dir.path(), j)).Valid()) << "profile " << j + 1;
                state += now == newFiles[j] ? 'N' : 'O';
            }
            return state;
        },
        [&](sim::ProgramCopy& copy, const std::string& state) {
            for (int j = 0; j < 5; ++j) {
                const bool isNew = state[static_cast<std::size_t>(j)] == 'N';
                EXPECT_EQ(copy.Program->Profiles.Profiles[j].ProfileName() == newNames[j], isNew) << state;
                EXPECT_EQ(copy.Program->Profiles.Profiles[j].ReportRate == kRate250, isNew) << state;
            }
        });
    std::printf("profile save: killed at each of %d system calls\n", kills);
}

TEST_F(CrashDuringSave, MacroFileIsOldOrNewAndLoadsAsValid) {
    const auto file = MacroFilePath(dir.path());
    MacroStore store;
    ButtonSlot slot{};
    for (int i = 0; i < 3; ++i) NewMacro(store, slot);
    ASSERT_TRUE(SaveMacroFile(store, file));
    const Bytes oldFile = ReadBytes(file);
    for (int i = 0; i < 40; ++i) NewMacro(store, slot);
    ASSERT_TRUE(SaveMacroFile(store, file));
    const Bytes newFile = ReadBytes(file);
    ASSERT_NE(oldFile, newFile);

    const int kills = KillAtEveryStep(
        [&] { WriteBytes(file, oldFile); }, [&] { SaveMacroFile(store, file); },
        [&] {
            const Bytes now = ReadBytes(file);
            EXPECT_TRUE(now == oldFile || now == newFile) << "the macro file is neither old nor new";
            MacroStore loaded;
            EXPECT_TRUE(LoadMacroFile(loaded, file, true));
            EXPECT_EQ(MacroCount(loaded), now == newFile ? 43u : 3u);
            return std::string(now == newFile ? "new" : "old");
        },
        [&](sim::ProgramCopy&, const std::string&) {});
    std::printf("macro save: killed at each of %d system calls\n", kills);
}

// Each settings save is one atomic replacement of its file: after a kill the file is byte for
// byte the old or the new one (the profile choice never pairs a new profile with the old
// indicator setting), and the program starts with the values it holds.
TEST_F(CrashDuringSave, SettingsFilesAreOldOrNewAndTheProgramStartsWithThem) {
    AppSettings settings;
    settings.ProgramFolder = dir.path();
    ProfileTable profiles;
    ResetProfiles(profiles, -1);
    std::string error;
    // A first start writes config.ini from the factory settings.
    StartProgram([](sim::ProgramCopy&) {});
    ASSERT_FALSE(ReadBytes(settings.ConfigPath()).empty());
    settings.DpiIndicator = 0;
    profiles.CurrentProfile = 0;
    settings.Language = 0;
    ASSERT_TRUE(SaveProfileChoice(settings, profiles, error) && SaveLanguage(settings, error)) << error;
    ASSERT_TRUE(SaveDeviceDpi(settings, 1, error)) << error;
    const Bytes baseConfig = ReadBytes(settings.ConfigPath());
    const Bytes baseDpi = ReadBytes(settings.DeviceDpiPath());
    auto restore = [&] {
        WriteBytes(settings.ConfigPath(), baseConfig);
        WriteBytes(settings.DeviceDpiPath(), baseDpi);
    };

    struct Case {
        const char* name;
        std::filesystem::path file;
        std::function<void(AppSettings&, ProfileTable&, std::string&)> save;
        // Checks the started program against the old (false) or new (true) file.
        std::function<void(sim::ProgramCopy&, bool)> started;
    };
    const Case cases[] = {
        {"profile choice", settings.ConfigPath(),
         [](AppSettings& s, ProfileTable& p, std::string& e) {
             s.DpiIndicator = 1;
             p.CurrentProfile = 3;
             SaveProfileChoice(s, p, e);
         },
         [](sim::ProgramCopy& copy, bool isNew) {
             EXPECT_EQ(copy.Program->Settings.DpiIndicator, isNew ? 1 : 0);
             EXPECT_EQ(copy.Program->Profiles.CurrentProfile, isNew ? 3 : 0);
         }},
        {"language", settings.ConfigPath(),
         [](AppSettings& s, ProfileTable&, std::string& e) {
             s.Language = 5;
             SaveLanguage(s, e);
         },
         [](sim::ProgramCopy& copy, bool isNew) { EXPECT_EQ(copy.Program->Settings.Language, isNew ? 5 : 0); }},
        {"device DPI", settings.DeviceDpiPath(),
         [](AppSettings& s, ProfileTable&, std::string& e) { SaveDeviceDpi(s, 4, e); },
         // The mouse's last DPI level becomes the current profile's level.
         [](sim::ProgramCopy& copy, bool isNew) {
             EXPECT_EQ(copy.Program->Profiles.Current().DpiLevel, isNew ? 4 : 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto save = [&] {
            AppSettings s = settings;
            ProfileTable p = profiles;
            std::string e;
            c.save(s, p, e);
        };
        restore();
        const Bytes oldFile = ReadBytes(c.file);
        save();
        const Bytes newFile = ReadBytes(c.file);
        ASSERT_NE(oldFile, newFile);
        const int kills = KillAtEveryStep(
            restore, save,
            [&] {
                const Bytes now = ReadBytes(c.file);
                EXPECT_TRUE(now == oldFile || now == newFile) << PathToUtf8(c.file) << " is neither old nor new";
                return std::string(now == newFile ? "new" : "old");
            },
            [&](sim::ProgramCopy& copy, const std::string& state) { c.started(copy, state == "new"); });
        std::printf("settings save (%s): killed at each of %d system calls\n", c.name, kills);
    }
}

}  // namespace
}  // namespace talvaron::test
