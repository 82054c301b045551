// The frames the receiver got, as text the scenarios compare: six bytes in two-digit hex, as the
// emulator's FrameText writes them.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "emulator/receiver_emulator.h"
#include "records/key_numbers.h"
#include "sim/world.h"

namespace talvaron::test {

// The mouse's key code of a key number, as two hex digits.
inline std::string Code(std::uint8_t key) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02x", DeviceKeyCodeOf(key));
    return buf;
}

inline std::vector<std::string> ReceivedFrames(sim::SimWorld& w) {
    std::vector<std::string> out;
    for (const auto& f : w.Emulator().Frames) out.push_back(FrameText(f.Frame));
    return out;
}

// Whether `run` came in this order, one frame right after the other.
inline bool ContainsRun(const std::vector<std::string>& frames, const std::vector<std::string>& run) {
    return std::search(frames.begin(), frames.end(), run.begin(), run.end()) != frames.end();
}

}  // namespace talvaron::test
