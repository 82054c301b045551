// A program folder laid out as the build assembles it, and the scenario player over it.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "sim/world.h"
#include "support/test_support.h"

namespace talvaron::test {

// Copies the delivered skin set into a program folder: icons, factory settings and help page at
// the root, everything else under skins/.
inline void AssembleProgramFolder(const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    const fs::path from = SourceDir() / "skins";
    fs::create_directories(to / "skins");
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        const bool root = name == "config-set.ini" || name == "Icon.ico" || name == "IconUnplug.ico" || name == "help";
        fs::copy(e.path(), root ? to / name : to / "skins" / name, fs::copy_options::recursive);
    }
}

// A program folder of its own with a scenario player over it, for cases that each need a fresh
// desktop; the script's copies stop at its end unless `keepRunning` (then they can be looked at
// afterwards).
struct OwnWorld {
    explicit OwnWorld(bool keepRunning = false) : world(Options(folder.path(), out, err, keepRunning)) {}
    static sim::SimOptions Options(const std::filesystem::path& dir, std::ostringstream& o, std::ostringstream& e,
                                   bool keepRunning) {
        AssembleProgramFolder(dir);
        sim::SimOptions opt;
        opt.ProgramFolder = dir;
        opt.Out = &o;
        opt.Err = &e;
        opt.KeepRunning = keepRunning;
        return opt;
    }
    // Plays the script; a failure carries what the simulator reported.
    ::testing::AssertionResult Plays(const std::string& script) {
        if (world.RunText(script) == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << err.str();
    }
    TempDir folder;
    std::ostringstream out, err;
    sim::SimWorld world;
};

// A script that stops at a step it cannot run, and the message (with its line) it must stop with.
struct ScriptErrorCase {
    std::string script;
    const char* message;
};

// Plays each script on a fresh desktop: it ends with a script error (status 2) that says the message.
inline void ExpectScriptErrors(std::initializer_list<ScriptErrorCase> cases) {
    for (const ScriptErrorCase& c : cases) {
        SCOPED_TRACE(c.script);
        OwnWorld own;
        EXPECT_EQ(own.world.RunText(c.script), 2);
        EXPECT_NE(own.err.str().find(c.message), std::string::npos) << own.err.str();
    }
}

class ScenarioTest : public ::testing::Test {
protected:
    void SetUp() override { AssembleProgramFolder(dir.path()); }

    sim::SimWorld& World(std::uint16_t lang = 0x0409) {
        if (!world) {
            sim::SimOptions o;
            o.ProgramFolder = dir.path();
            o.LanguageId = lang;
            o.Out = &out;
            o.Err = &err;
            o.KeepRunning = true;
            world = std::make_unique<sim::SimWorld>(o);
        }
        return *world;
    }
    // Plays a script and returns its exit status; the transcript collects in `out`.
    int Play(const std::string& script, std::uint16_t lang = 0x0409) { return World(lang).RunText(script); }
    // The transcript from the last Take on.
    std::string Take() {
        std::string s = out.str();
        out.str("");
        return s;
    }
    bool Said(const std::string& line) const { return out.str().find(line + "\n") != std::string::npos; }

    TempDir dir;
    std::ostringstream out, err;
    std::unique_ptr<sim::SimWorld> world;
};

}  // namespace talvaron::test
