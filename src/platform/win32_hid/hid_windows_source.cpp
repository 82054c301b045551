// The HID controller's system devices on Windows. Listing opens each HID interface only long
// enough to read its attributes and capabilities; a claimed interface gets a reader thread with
// overlapped reads, and a watcher thread owns a message-only window that receives the
// device-interface notifications of HID arrivals and removals and tells them once they settle.
#include "platform/win32_hid/hid_windows_source.h"

#include <dbt.h>
#include <setupapi.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/text.h"
#include "platform/win32/sent_message_wait.h"

namespace talvaron::winhid {

namespace {

// GUID_DEVINTERFACE_HID, spelled out so that no initguid.h trick is needed.
constexpr GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};

// A handle closed when it goes out of scope.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h) {}
    ~Handle() { Reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE Get() const { return h_; }
    bool Valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h = nullptr) {
        if (Valid()) CloseHandle(h_);
        h_ = h;
    }

private:
    HANDLE h_ = nullptr;
};

HidValueCap ValueCap(const HIDP_VALUE_CAPS& c) {
    HidValueCap v;
    v.UsagePage = c.UsagePage;
    v.Usage = c.IsRange ? c.Range.UsageMin : c.NotRange.Usage;
    v.ReportID = c.ReportID;
    v.BitSize = c.BitSize;
    v.ReportCount = c.ReportCount;
    return v;
}

std::vector<HidValueCap> ValueCaps(std::span<const HIDP_VALUE_CAPS> caps) {
    std::vector<HidValueCap> list;
    std::size_t n = std::min(caps.size(), kHidMaxValueCaps);
    list.reserve(n);
    for (std::size_t i = 0; i < n; ++i) list.push_back(ValueCap(caps[i]));
    return list;
}

void AddReportId(std::vector<std::uint8_t>& ids, std::uint8_t id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

// One capability list (value or button capabilities, by what `get` reads) of an opened interface;
// empty when the parser data has none.
template <typename Cap>
std::vector<Cap> QueryCaps(NTSTATUS(NTAPI* get)(HIDP_REPORT_TYPE, Cap*, PUSHORT, PHIDP_PREPARSED_DATA),
                           HIDP_REPORT_TYPE type, USHORT count, PHIDP_PREPARSED_DATA data) {
    std::vector<Cap> caps(count);
    USHORT n = count;
    if (count == 0 || get(type, caps.data(), &n, data) != HIDP_STATUS_SUCCESS) return {};
    caps.resize(n);
    return caps;
}

// An opened interface: the handle shared by the reader thread and the writer.
class Connection : public HidSystemConnection {
public:
    Connection(HANDLE handle, const HidCaps& caps, HidSystemSource::ReportHandler onReport,
               HidSystemSource::GoneHandler onGone)
        : handle_(handle),
          inputLength_(caps.InputReportByteLength),
          outputLength_(caps.OutputReportByteLength),
          onReport_(std::move(onReport)),
          onGone_(std::move(onGone)) {}

    ~Connection() override {
        if (reader_.joinable()) {
            SetEvent(stop_.Get());
            reader_.join();
        }
        // Nothing else can be under way: writes run on the thread that destroys the connection, and
        // a write in progress holds the connection until it returns.
    }

    // Starts the reader; false with error set when its events cannot be made.
    bool Start(std::string& error) {
        stop_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        writeDone_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!stop_.Valid() || !writeDone_.Valid()) {
            error = "cannot create the events of a HID connection: " + ErrorText(GetLastError());
            return false;
        }
        if (inputLength_ == 0) return true;  // a device without input reports has nothing to read
        readDone_.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        if (!readDone_.Valid()) {
            error = "cannot create the events of a HID connection: " + ErrorText(GetLastError());
            return false;
        }
        reader_ = std::thread([this] { ReadLoop(); });
        return true;
    }

    // Sends exactly one output report of the interface's length: a shorter report is padded with
    // zeros, a longer one is refused.
    HidWriteResult Write(std::span<const std::uint8_t> report) override {
        if (outputLength_ == 0 || report.empty() || report.size() > outputLength_) return HidWriteResult::Failed;
        // One write at a time: the wait below runs the program's messages, and a second write
        // started from them would take over the first one's event.
        if (writing_) return HidWriteResult::Failed;
        writing_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{writing_};
        std::vector<std::uint8_t> buffer(outputLength_, 0);
        std::copy(report.begin(), report.end(), buffer.begin());
        OVERLAPPED ov{};
        ResetEvent(writeDone_.Get());
        ov.hEvent = writeDone_.Get();
        DWORD written = 0;
        if (!WriteFile(handle_.Get(), buffer.data(), outputLength_, nullptr, &ov)) {
            if (GetLastError() != ERROR_IO_PENDING) return HidWriteResult::Failed;
            // The caller is the user-interface thread: while the device takes its time, the windows
            // keep painting and taking input, and the posted work, the timers and the keyboard
            // hook go on (the device link's callers keep a second command from starting).
            if (WaitKeepingUiLive(ov.hEvent, kWriteTimeoutMs) != WAIT_OBJECT_0) {
                CancelIoEx(handle_.Get(), &ov);
                // Waits for the cancellation; the write may still have finished meanwhile.
                if (GetOverlappedResult(handle_.Get(), &ov, &written, TRUE) && written == outputLength_)
                    return HidWriteResult::Written;
                return HidWriteResult::TimedOut;
            }
        }
        if (!GetOverlappedResult(handle_.Get(), &ov, &written, TRUE)) return HidWriteResult::Failed;
        return written == outputLength_ ? HidWriteResult::Written : HidWriteResult::Failed;
    }

private:
    bool writing_ = false;

    void ReadLoop() {
        std::vector<std::uint8_t> buffer(inputLength_);
        bool failed = false;
        for (;;) {
            OVERLAPPED ov{};
            ResetEvent(readDone_.Get());
            ov.hEvent = readDone_.Get();
            DWORD got = 0;
            if (!ReadFile(handle_.Get(), buffer.data(), inputLength_, nullptr, &ov)) {
                if (GetLastError() != ERROR_IO_PENDING) {
                    failed = true;
                    break;
                }
                HANDLE waits[2] = {readDone_.Get(), stop_.Get()};
                DWORD which = WaitForMultipleObjects(2, waits, FALSE, INFINITE);
                if (which != WAIT_OBJECT_0) {
                    // Stopping (or the wait itself broke): the read must end before its buffer goes.
                    CancelIoEx(handle_.Get(), &ov);
                    GetOverlappedResult(handle_.Get(), &ov, &got, TRUE);
                    failed = which != WAIT_OBJECT_0 + 1;
                    break;
                }
            }
            if (!GetOverlappedResult(handle_.Get(), &ov, &got, TRUE)) {
                failed = true;
                break;
            }
            if (WaitForSingleObject(stop_.Get(), 0) == WAIT_OBJECT_0) break;
            if (got > 0) onReport_(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + got));
        }
        // The device failed (unplugged, or the handle went bad): said once, never for a close.
        if (failed && WaitForSingleObject(stop_.Get(), 0) != WAIT_OBJECT_0 && onGone_) onGone_();
    }

    Handle handle_;
    Handle stop_;
    Handle readDone_;
    Handle writeDone_;
    DWORD inputLength_;
    DWORD outputLength_;
    HidSystemSource::ReportHandler onReport_;
    HidSystemSource::GoneHandler onGone_;
    std::thread reader_;
};

class WindowsSource : public HidSystemSource {
public:
    std::vector<HidSystemNode> ListNodes() override { return ListInterfaces(); }

    std::unique_ptr<HidSystemConnection> Open(const HidSystemNode& node, ReportHandler onReport, GoneHandler onGone,
                                              std::string& error) override {
        std::wstring path = WidePath(node.Path);
        HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            error = "cannot open HID device " + node.Path + ": " + ErrorText(GetLastError());
            return nullptr;
        }
        HidCaps caps = node.Collections.empty() ? HidCaps{} : node.Collections.front().Caps;
        return OpenConnection(h, caps, std::move(onReport), std::move(onGone), error);
    }

    void Watch(std::function<void()> onChange) override { watcher_.Start(std::move(onChange)); }

private:
    InterfaceWatcher watcher_;
};

}  // namespace

InterfaceWatcher::~InterfaceWatcher() { Stop(); }

bool InterfaceWatcher::Start(std::function<void()> onChange) {
    Stop();
    onChange_ = std::move(onChange);
    Handle ready(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ready.Valid()) return false;
    thread_ = std::thread([this, event = ready.Get()] { Loop(event); });
    WaitForSingleObject(ready.Get(), INFINITE);
    if (window_) return true;
    thread_.join();
    return false;
}

void InterfaceWatcher::Stop() {
    if (!thread_.joinable()) return;
    if (HWND w = window_.load()) PostMessageW(w, WM_CLOSE, 0, 0);
    thread_.join();
    window_ = nullptr;
}

LRESULT CALLBACK InterfaceWatcher::WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<InterfaceWatcher*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
        case WM_DEVICECHANGE:
            // A burst (every interface of a device, an unplug and a replug) is told once it
            // settles: each notification starts the quiet interval again.
            if ((wp == DBT_DEVICEARRIVAL || wp == DBT_DEVICEREMOVECOMPLETE) && lp &&
                reinterpret_cast<DEV_BROADCAST_HDR*>(lp)->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
                SetTimer(hwnd, kSettleTimer, kSettleMs, nullptr);
            return TRUE;
        case WM_TIMER:
            if (wp == kSettleTimer) {
                KillTimer(hwnd, kSettleTimer);
                if (self && self->onChange_) self->onChange_();
            }
            return 0;
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

void InterfaceWatcher::Loop(HANDLE ready) {
    static constexpr const wchar_t* kClassName = L"TalvaronHidWatcher";
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = kClassName;
    // A second watcher finds the class already there.
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
        SetEvent(ready);
        return;
    }
    HWND window = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, this);
    HDEVNOTIFY notification = nullptr;
    if (window) {
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = kHidInterfaceClass;
        notification = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        if (!notification) {
            DestroyWindow(window);
            window = nullptr;
        }
    }
    window_ = window;
    SetEvent(ready);  // `ready` belongs to Start, which may return from here on
    if (!window) return;
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    UnregisterDeviceNotification(notification);
}

std::unique_ptr<HidSystemConnection> OpenConnection(HANDLE handle, const HidCaps& caps,
                                                    HidSystemSource::ReportHandler onReport,
                                                    HidSystemSource::GoneHandler onGone, std::string& error) {
    auto connection = std::make_unique<Connection>(handle, caps, std::move(onReport), std::move(onGone));
    if (!connection->Start(error)) return nullptr;
    return connection;
}

std::string ErrorText(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string result;
    if (n > 0 && text) {
        std::wstring w(text, n);
        while (!w.empty() && (w.back() == L'\n' || w.back() == L'\r' || w.back() == L' ')) w.pop_back();
        result = Utf8Path(w);
    }
    if (text) LocalFree(text);
    if (result.empty()) result = "error " + std::to_string(code);
    return result;
}

std::wstring WidePath(const std::string& utf8) {
    std::u16string s = Utf8ToUtf16(utf8);
    return std::wstring(s.begin(), s.end());
}

std::string Utf8Path(const std::wstring& wide) {
    return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

HidSystemNode NodeFromFacts(const InterfaceFacts& facts) {
    HidSystemNode node;
    node.Key = facts.Path;
    node.Path = facts.Path;
    node.VendorID = facts.VendorID;
    node.ProductID = facts.ProductID;
    node.DescriptorOk = facts.Caps != nullptr;
    node.UsesReportIds = true;  // ReadFile always puts the report id (or 0) first
    HidSystemCollection c;
    if (facts.Caps) {
        c.Caps.Usage = facts.Caps->Usage;
        c.Caps.UsagePage = facts.Caps->UsagePage;
        c.Caps.InputReportByteLength = facts.Caps->InputReportByteLength;
        c.Caps.OutputReportByteLength = facts.Caps->OutputReportByteLength;
        c.Caps.FeatureReportByteLength = facts.Caps->FeatureReportByteLength;
        c.InputValueCaps = ValueCaps(facts.InputValueCaps);
        c.OutputValueCaps = ValueCaps(facts.OutputValueCaps);
        for (const auto& v : facts.InputValueCaps) AddReportId(c.InputReportIds, v.ReportID);
        for (const auto& b : facts.InputButtonCaps) AddReportId(c.InputReportIds, b.ReportID);
    }
    // A collection without numbered input fields still owns the reports read from it, id 0.
    if (c.InputReportIds.empty()) c.InputReportIds.push_back(0);
    node.Collections.push_back(std::move(c));
    return node;
}

bool ReadInterface(const std::wstring& path, HidSystemNode& node) {
    // No access rights are needed for the identity; keyboards and mice refuse any others.
    Handle h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h.Valid())
        h.Reset(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr));
    if (!h.Valid()) return false;
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!HidD_GetAttributes(h.Get(), &attributes)) return false;

    InterfaceFacts facts;
    facts.Path = Utf8Path(path);
    facts.VendorID = attributes.VendorID;
    facts.ProductID = attributes.ProductID;
    PHIDP_PREPARSED_DATA data = nullptr;
    HIDP_CAPS caps{};
    std::vector<HIDP_VALUE_CAPS> inputValues, outputValues;
    std::vector<HIDP_BUTTON_CAPS> inputButtons;
    if (HidD_GetPreparsedData(h.Get(), &data)) {
        if (HidP_GetCaps(data, &caps) == HIDP_STATUS_SUCCESS) {
            inputValues = QueryCaps(HidP_GetValueCaps, HidP_Input, caps.NumberInputValueCaps, data);
            outputValues = QueryCaps(HidP_GetValueCaps, HidP_Output, caps.NumberOutputValueCaps, data);
            inputButtons = QueryCaps(HidP_GetButtonCaps, HidP_Input, caps.NumberInputButtonCaps, data);
            facts.Caps = &caps;
            facts.InputValueCaps = inputValues;
            facts.OutputValueCaps = outputValues;
            facts.InputButtonCaps = inputButtons;
        }
        HidD_FreePreparsedData(data);
    }
    node = NodeFromFacts(facts);
    return true;
}

std::vector<HidSystemNode> ListInterfaces() {
    std::vector<HidSystemNode> nodes;
    GUID hidClass;
    HidD_GetHidGuid(&hidClass);
    HDEVINFO set = SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return nodes;
    for (DWORD i = 0;; ++i) {
        SP_DEVICE_INTERFACE_DATA item{};
        item.cbSize = sizeof item;
        if (!SetupDiEnumDeviceInterfaces(set, nullptr, &hidClass, i, &item)) break;  // ERROR_NO_MORE_ITEMS
        DWORD needed = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &item, nullptr, 0, &needed, nullptr);
        if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        // Whole detail structures, so that the buffer is aligned for one.
        std::vector<SP_DEVICE_INTERFACE_DETAIL_DATA_W> buffer(needed / sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) + 1);
        auto* detail = buffer.data();
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(set, &item, detail, needed, nullptr, nullptr)) continue;
        HidSystemNode node;
        if (!ReadInterface(detail->DevicePath, node)) {
            // Present but not readable now (another program holds it, or it is being set up).
            node.Key = node.Path = Utf8Path(detail->DevicePath);
            node.IdentityRead = false;
        }
        nodes.push_back(std::move(node));
    }
    SetupDiDestroyDeviceInfoList(set);
    return nodes;
}

}  // namespace talvaron::winhid

namespace talvaron {

// Windows lists its HID devices in one place of its own; the paths are for the hidraw source.
std::unique_ptr<HidSystemSource> MakeHidSystemSource(const HidSystemPaths&) {
    return std::make_unique<winhid::WindowsSource>();
}

}  // namespace talvaron
