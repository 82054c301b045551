// The running program with the receiver plugged in and the window open, user profile files for
// the "Load" button, and what `show WINDOW` printed about one item.
#pragma once

#include <climits>
#include <functional>
#include <string>

#include "scenario_fixture.h"

#include "device/device_profile.h"
#include "device/profile_files.h"

namespace talvaron::test {

// One line of `show WINDOW`: NAME \t CAPTION \t checked|unchecked enabled|disabled [value=V] ...
struct ShownItem {
    bool found = false;
    std::string caption;
    bool checked = false;
    int value = INT_MIN;
};

class GeneralFixture : public ScenarioTest {
protected:
    void Open() { ASSERT_EQ(Play("start\nplug\nwait 300\n"), 0) << err.str(); }

    // Factory profile 1 with changes, written as a valid profile file under config/.
    void WriteUserProfile(const std::string& name, const std::function<void(DeviceProfile&)>& change) {
        DeviceProfile p = FactoryProfile(0);
        change(p);
        std::filesystem::create_directories(dir / "config");
        ASSERT_TRUE(WriteProfileFile(dir / "config" / name, p));
    }

    // The last line the transcript holds for an item since the last Take.
    ShownItem Item(const std::string& name) const {
        const std::string t = out.str();
        ShownItem item;
        std::size_t at = std::string::npos;
        for (std::size_t p = t.find(name + "\t"); p != std::string::npos; p = t.find(name + "\t", p + 1))
            if (p == 0 || t[p - 1] == '\n') at = p;
        if (at == std::string::npos) return item;
        const std::string line = t.substr(at, t.find('\n', at) - at);
        const std::size_t c = name.size() + 1, f = line.find('\t', c);
        item.found = true;
        item.caption = line.substr(c, f - c);
        const std::string flags = line.substr(f + 1);
        item.checked = flags.rfind("checked", 0) == 0;
        if (auto v = flags.find("value="); v != std::string::npos) item.value = std::stoi(flags.substr(v + 6));
        return item;
    }

    ProfileFileReading FixedFile(int k) { return ReadProfileFile(ProfileFilePath(dir.path(), k)); }
};

}  // namespace talvaron::test
