#include "platform/linux/hidraw/hidraw_descriptor.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace talvaron::hidraw {

namespace {

struct GlobalState {
    std::uint16_t usagePage = 0;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

struct CollectionBuild {
    HidSystemCollection info;
    // Bits per report id, by report type (0 input, 1 output, 2 feature).
    std::map<std::uint8_t, std::uint64_t> bits[3];
};

std::uint32_t Unsigned(const std::uint8_t* p, std::size_t n) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

std::int32_t Signed(const std::uint8_t* p, std::size_t n) {
    std::uint32_t v = Unsigned(p, n);
    if (n == 1) return static_cast<std::int8_t>(v);
    if (n == 2) return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
}

std::uint16_t ByteLength(const std::map<std::uint8_t, std::uint64_t>& bits) {
    std::uint64_t longest = 0;
    for (const auto& [id, b] : bits) longest = std::max(longest, (b + 7) / 8);
    if (longest == 0) return 0;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(longest + 1, 0xFFFF));
}

}  // namespace

bool ParseReportDescriptor(const std::uint8_t* data, std::size_t size, DescriptorInfo& out) {
    out = DescriptorInfo{};
    GlobalState global;
    std::vector<GlobalState> stack;
    std::vector<std::uint32_t> usages;  // local usages (32-bit: page in the upper half when given)
    std::uint32_t usageMin = 0;
    bool haveUsageMin = false;
    int depth = 0;
    std::vector<CollectionBuild> collections;
    bool ok = true;

    std::size_t i = 0;
    while (i < size) {
        std::uint8_t prefix = data[i];
        if (prefix == 0xFE) {  // long item: skipped
            if (i + 2 >= size) {
                ok = false;
                break;
            }
            std::size_t n = data[i + 1];
            i += 3 + n;
            continue;
        }
        std::size_t n = prefix & 3;
        if (n == 3) n = 4;
        if (i + 1 + n > size) {
            ok = false;
            break;
        }
        const std::uint8_t* p = data + i + 1;
        int type = (prefix >> 2) & 3;
        int tag = prefix >> 4;
        i += 1 + n;

        if (type == 1) {  // global
            switch (tag) {
                case 0: global.usagePage = static_cast<std::uint16_t>(Unsigned(p, n)); break;
                case 1: global.logicalMin = Signed(p, n); break;
                case 2: global.logicalMax = Signed(p, n); break;
                case 7: global.reportSize = Unsigned(p, n); break;
                case 8:
                    global.reportId = static_cast<std::uint8_t>(Unsigned(p, n));
                    out.UsesReportIds = true;
                    break;
                case 9: global.reportCount = Unsigned(p, n); break;
                case 10:
                    if (stack.size() < 32) stack.push_back(global);
                    break;
                case 11:
                    if (!stack.empty()) {
                        global = stack.back();
                        stack.pop_back();
                    }
                    break;
                default: break;
            }
            continue;
        }
        if (type == 2) {  // local
            std::uint32_t u = Unsigned(p, n);
            if (n < 4) u |= static_cast<std::uint32_t>(global.usagePage) << 16;
            if (tag == 0 && usages.size() < 1024) usages.push_back(u);
            if (tag == 1) {
                usageMin = u;
                haveUsageMin = true;
            }
            continue;
        }
        if (type == 0) {  // main
            std::uint32_t firstUsage = !usages.empty() ? usages.front() : (haveUsageMin ? usageMin : 0);
            if (tag == 10) {  // collection
                if (depth == 0) {
                    CollectionBuild c;
                    c.info.Caps.UsagePage = static_cast<std::uint16_t>(firstUsage >> 16);
                    c.info.Caps.Usage = static_cast<std::uint16_t>(firstUsage & 0xFFFF);
                    collections.push_back(std::move(c));
                }
                ++depth;
            } else if (tag == 12) {  // end collection
                if (depth > 0) --depth;
            } else if ((tag == 8 || tag == 9 || tag == 11) && !collections.empty()) {
                int kind = tag == 8 ? 0 : tag == 9 ? 1 : 2;
                CollectionBuild& c = collections.back();
                std::uint64_t bits = static_cast<std::uint64_t>(global.reportSize) * global.reportCount;
                c.bits[kind][global.reportId] += bits;
                std::uint32_t flags = n ? Unsigned(p, n) : 0;
                bool constant = flags & 1;
                bool variable = flags & 2;
                if (!constant && variable && global.reportSize > 1 && kind < 2) {
                    auto& list = kind == 0 ? c.info.InputValueCaps : c.info.OutputValueCaps;
                    if (list.size() < kHidMaxValueCaps) {
                        HidValueCap cap;
                        cap.UsagePage = static_cast<std::uint16_t>(firstUsage >> 16);
                        if (cap.UsagePage == 0) cap.UsagePage = global.usagePage;
                        cap.Usage = static_cast<std::uint16_t>(firstUsage & 0xFFFF);
                        cap.ReportID = global.reportId;
                        cap.BitSize = static_cast<std::uint16_t>(std::min<std::uint32_t>(global.reportSize, 0xFFFF));
                        cap.ReportCount = static_cast<std::uint16_t>(std::min<std::uint32_t>(global.reportCount, 0xFFFF));
                        list.push_back(cap);
                    }
                }
            }
            usages.clear();
            haveUsageMin = false;
            continue;
        }
        // type 3 (reserved): skipped
    }

    for (auto& c : collections) {
        c.info.Caps.InputReportByteLength = ByteLength(c.bits[0]);
        c.info.Caps.OutputReportByteLength = ByteLength(c.bits[1]);
        c.info.Caps.FeatureReportByteLength = ByteLength(c.bits[2]);
        for (const auto& [id, b] : c.bits[0]) c.info.InputReportIds.push_back(id);
        out.Collections.push_back(std::move(c.info));
    }
    return ok;
}

bool ParseUeventHidId(const std::string& uevent, std::uint32_t& bus, std::uint16_t& vendor,
                      std::uint16_t& product) {
    std::istringstream in(uevent);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("HID_ID=", 0) != 0) continue;
        std::string v = line.substr(7);
        unsigned long parts[3] = {0, 0, 0};
        std::size_t pos = 0;
        for (int k = 0; k < 3; ++k) {
            std::size_t end = v.find(':', pos);
            std::string piece = v.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
            if (piece.empty() || piece.size() > 8 ||
                piece.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return false;
            parts[k] = std::stoul(piece, nullptr, 16);
            if (k < 2 && end == std::string::npos) return false;
            pos = end + 1;
        }
        if (parts[1] > 0xFFFF || parts[2] > 0xFFFF) return false;
        bus = static_cast<std::uint32_t>(parts[0]);
        vendor = static_cast<std::uint16_t>(parts[1]);
        product = static_cast<std::uint16_t>(parts[2]);
        return true;
    }
    return false;
}

}  // namespace talvaron::hidraw
