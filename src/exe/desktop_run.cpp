#include "desktop_run.h"

#include <memory>
#include <string>

#include "app/main_form.h"
#include "app/program.h"
#include "platform/application.h"
#include "platform/form.h"
#include "platform/hid.h"
#include "platform/pointer_settings.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace talvaron {

int RunOnDesktop(const DesktopRun& run) {
    Application app(ClockKind::Real);
    Desktop desktop(app);
    HidDeviceController hid(app);
    std::unique_ptr<PointerSettings> pointer = SystemPointerSettings(desktop);

    DemoOptions demoOptions;
    std::string error;
    if (!ReadDemoOptions(run.Environment, demoOptions, error)) {
        ShowPlainMessage(desktop, Utf8ToUtf16(error));
        return 1;
    }
    // A demonstration shows the emulated receiver alone, whatever hardware is attached.
    if (!demoOptions.Enabled) hid.EnableSystemDevices();

    std::filesystem::path folder;
    if (!run.ChooseFolder(desktop, folder, error)) {
        ShowPlainMessage(desktop, Utf8ToUtf16(error));
        return 1;
    }
    TalvaronProgram program(ProgramLaunch{app, desktop, hid, *pointer, folder, run.Words});
    if (program.Ended()) return 0;
    if (run.StartsWithDesktop && run.SetStartWithDesktop && program.Form1)
        program.Form1->OfferStartWithDesktop({run.StartsWithDesktop, run.SetStartWithDesktop});

    std::unique_ptr<DemoReceiver> demo;
    if (demoOptions.Enabled) {
        // It arrives as a receiver with the identity this program's settings look for.
        demo = std::make_unique<DemoReceiver>(app, hid, demoOptions,
                                              static_cast<std::uint16_t>(program.Settings.VendorId),
                                              static_cast<std::uint16_t>(program.Settings.ProductId));
        if (!demo->LogError().empty()) DebugOutput(desktop, Utf8ToUtf16(demo->LogError()));
    }
    const int code = program.Run();
    // What woke the program while it ran: a figure for the tests of an idle program.
    DebugOutput(desktop, Utf8ToUtf16("message loop: " + std::to_string(app.IdleWaits()) + " waits, " +
                                     std::to_string(app.DueRuns()) + " timer runs in " +
                                     std::to_string(app.Now() / 1000) + " s"));
    demo.reset();
    return code;
}

}  // namespace talvaron
