/*
 * Builds one running copy in the order its parts depend on each other: settings and profiles, then
 * the context the main window works through, then the message box and the setup window. Those two
 * read their language texts back from the main window through callbacks. A settings failure or an
 * escaped exception shows its text and terminates the application, which Ended() then reports.
 * Teardown releases the windows in a fixed order.
 */
#include "app/program.h"

#include <exception>

#include "platform/application.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace talvaron {

TalvaronProgram::TalvaronProgram(ProgramLaunch launch) : app_(launch.App) {
    // An error that escapes the start-up is shown with its text, and the copy ends.
    try {
        Start(launch);
    } catch (const std::exception& e) {
        // launch.Desk is a reference, so it is still usable here even if Start has already moved
        // the folder and the arguments out of launch.
        ShowPlainMessage(launch.Desk, Utf8ToUtf16(e.what()));
        app_.Terminate();
    }
}

void TalvaronProgram::Start(ProgramLaunch& launch) {
    Desktop& desktop = launch.Desk;
    Settings.ProgramFolder = std::move(launch.ProgramFolder);
    std::string error;
    if (!LoadAppSettings(Settings, Profiles, error)) {
        ShowPlainMessage(desktop, Utf8ToUtf16(error));
        app_.Terminate();
        return;
    }
    // The context refers to Settings and Profiles in this object, so both are loaded before the
    // window sees them.
    context_ = std::unique_ptr<ProgramContext>(
        new ProgramContext{app_, desktop, launch.HidCtrl, launch.Pointer, Settings, Profiles, std::move(launch.Args)});
    Form1 = std::make_unique<TForm1>(*context_);
    TForm1* form = Form1.get();
    TFormHint::Environment env;
    env.SkinsFolder = form->SkinFolder();
    env.MainWindow = &form->MainWindow();
    env.Text = [form](int i) { return form->LanguageText(i); };
    env.Charset = [form] { return form->LanguageCharset(); };
    FormHint = std::make_unique<TFormHint>(desktop, std::move(env));
    CreateSetupWindow(desktop);
}

void TalvaronProgram::CreateSetupWindow(Desktop& desktop) {
    TForm1* form = Form1.get();
    TFormSetup::Environment env;
    env.SkinsFolder = form->SkinFolder();
    env.MacroFile = MacroFilePath(Settings.ProgramFolder);
    env.MainWindow = &form->MainWindow();
    env.Text = [form](int i) { return form->LanguageText(i); };
    env.Charset = [form] { return form->LanguageCharset(); };
    TFormHint* hint = FormHint.get();
    env.ShowMessage = [hint](const std::string& skin, const std::u16string& message, const std::u16string& title,
                             const std::u16string& second) { return hint->ShowSkinMessage(skin, message, title, second); };
    FormSetup = std::make_unique<TFormSetup>(desktop, std::move(env));
    form->SetDialogs(FormHint.get(), FormSetup.get());
}

TalvaronProgram::~TalvaronProgram() {
    // Form1 is null when loading the settings failed. Otherwise it drops its raw pointers to the
    // dialogs before anything is destroyed.
    if (Form1) Form1->SetDialogs(nullptr, nullptr);
    // Reset by hand because context_ is declared after Form1 and would otherwise be destroyed
    // first, while the window still holds a reference to it.
    Form1.reset();
    // Goes before FormHint, whose raw pointer its ShowMessage callback holds.
    FormSetup.reset();
    FormHint.reset();
}

int TalvaronProgram::Run() {
    app_.Run();
    return 0;
}

bool TalvaronProgram::Ended() const { return app_.Terminated(); }

}  // namespace talvaron
