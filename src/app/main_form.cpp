/*
 * Runs the program's main window and tray icon from start to exit. Construction prepares the menus
 * and language, then decides whether this copy runs, and only a running copy goes on to show its
 * tray icon and look for the receiver. Clicks arrive from the skins by item name and go to the
 * pages, the profile actions or the device link, which work on the profiles and settings of the
 * shared program context. The link in turn uses this class as its host for saving, locking the
 * window and showing the battery. Order matters at the start: language before skins, profiles and
 * skins before pages. Closing the window merely hides it unless the exit flag has been set first.
 */
#include "app/main_form.h"

#include <cstdio>
#include <utility>

#include "device/profile_files.h"
#include "macros/setup_form.h"
#include "pages/hint_form.h"
#include "platform/application.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "skin/main_layout.h"

namespace talvaron {

namespace {

// Names of the profile buttons in the main skin, in the order of the profile index: MainSkinClick
// turns a clicked name into its position here, and SelectProfile goes the other way. The array
// therefore has to cover kProfileCount entries, and reordering it would make a button open another
// profile.
const char* const kProfileItems[] = {"Profile1", "Profile2", "Profile3", "Profile4", "Profile5"};

// How long after start a desktop's notification area has to show the icon before the user is
// told that there is none.
constexpr Millis kTrayHostWait = 4000;

// Ties a menu item to a stored code and a text table. The name finds the item again when captions
// are renewed, the code travels in the item's Tag to SetLanguage, and the table supplies the
// caption and decides the check mark.
struct LanguageMenuEntry {
    const char* name;
    std::int32_t code;
    LanguageTable table;
};
// Code and table in a row must agree with SelectLanguageTableFor. A click stores the code, but the
// check mark is set by comparing the table chosen from it, so a mismatched row would leave the
// mark on a different language from the one clicked.
constexpr LanguageMenuEntry kLanguageMenu[] = {
    {"LanguageEng", 0, LanguageTable::English},
    {"LanguageChS", 1, LanguageTable::SimplifiedChinese},
    {"LanguageChT", 2, LanguageTable::TraditionalChinese},
    {"LanguageRussian", 5, LanguageTable::Russian},
};

// Menu entries and the language text each shows.
struct MenuText {
    const char* item;
    TextId text;
};
// Items are looked up by name in the button menu, and a name that is not found there is skipped
// without a message. A renamed menu item thus keeps its old caption until its row here is renamed
// too.
constexpr MenuText kButtonMenuTexts[] = {
    {"MacroManagement", kTextMacroManager}, {"MultiMedia", kTextMultimedia},    {"MediaCenter", kTextMediaPlayer},   {"PreviousTrack", kTextPrevTrack}, {"NextTrack", kTextNextTrack},
    {"PlayPause", kTextPlayPause},       {"Stop", kTextStop},         {"Mute", kTextMute},          {"VolInc", kTextVolumeUp},        {"VolDec", kTextVolumeDown},
    {"DpiCycle", kTextDpiCycle},        {"DpiInc", kTextDpiUp},       {"DpiDec", kTextDpiDown},        {"Editor", kTextEditorMenu},        {"Copy", kTextCopy},
    {"Cut", kTextCut},             {"New", kTextNew},          {"Open", kTextOpen},          {"Paste", kTextPaste},         {"Print", kTextPrint},
    {"Repeat", kTextRedo},          {"Save", kTextSave},         {"SelectAll", kTextSelectAll},     {"Cancel", kTextUndo},        {"KeyCtrl", kTextCtrl},
    {"KeyAlt", kTextAlt},          {"KeyShift", kTextShift},     {"WindowGUI", kTextWindowsKey},     {"Window", kTextWindowsMenu},        {"MyComputer", kTextMyComputer},
    {"WindowMail", kTextMail},      {"ACHome", kTextHome},       {"WindowWebSearch", kTextWebSearch}, {"WindowFiles", kTextFileExplorer}, {"CloseWindow", kTextCloseWindow},
    {"Search", kTextSearch},          {"Max", kTextMaximize},          {"Min", kTextMinimize},           {"Desktop", kTextShowDesktop},       {"Execute", kTextRun},
    {"MouseBtnLeft", kTextClick},    {"MouseBtnRight", kTextRightClick}, {"MouseBtnMid", kTextMiddleButton},  {"MouseBtnLDBClick", kTextDoubleClick}, {"HotKey", kTextComboKey},
    {"MouseBtn4B", kTextBackward},      {"MouseBtn5F", kTextForward},   {"FireKey", kTextFireKey},        {"KeyDisable", kTextDisable},
};

// Pairs a skin item with its text for the three lists below. Each list is applied to its own skin,
// which is why "DPIModeCaption" can stand in two of them.
struct SkinText {
    const char* item;
    TextId text;
};
// The profile buttons are absent here because their captions end in a number, which
// ApplyLanguageTexts adds at run time.
constexpr SkinText kMainSkinTexts[] = {
    {"Language", kTextLanguageName}, {"BUTTON_OK", kTextOk}, {"BUTTON_CANCEL", kTextCancel}, {"BUTTON_APPLY", kTextApply}, {"Save", kTextSaveAs},
    {"Load", kTextLoadFile},     {"Reset", kTextRestore},     {"Reset All", kTextRestoreAll},     {"Button Page", kTextGeneralPage},  {"DPI Page", kTextDpiLightPage},
};
constexpr SkinText kButtonPageTexts[] = {
    {"ReportRateCaption", kTextPollingRateCaption}, {"ScrollSpeedCaption", kTextScrollSpeed}, {"DoubleClickSpeedCaption", kTextDoubleClickSpeed},
    {"EnhancePointCaption", kTextEnhancePointerPrecision}, {"PointSpeedCaption", kTextPointerSpeed}, {"DPIModeCaption", kTextDpiCaption},
    {"Lower Power", kTextLowPower},       {"Moderate Power", kTextModeratePower},   {"High Power", kTextHighPower},
};
constexpr SkinText kDpiPageTexts[] = {
    {"DPIModeCaption", kTextDpiCaption}, {"BrightnessCaption", kTextBrightnessCaption}, {"BreathingCaption", kTextBreathingCaption}, {"BreathLighFuncCaption", kTextDpiIndicatorCaption}};

// A relative path that names a file of the program folder (the shipped help page) is opened there;
// anything else (an address such as www.example.com, a URL, an absolute path) goes to the shell as
// it stands.
std::u16string ShellTarget(const std::filesystem::path& programFolder, const std::u16string& target) {
    // Splitting the UTF-8 form at single bytes is sound because the bytes of a multi-byte
    // character are 0x80 or above and so cannot be mistaken for a colon, a slash or a backslash.
    std::string t = Utf16ToUtf8(target);
    auto colon = t.find(':');
    // A colon in first place has no scheme or drive letter before it, so ":x" is still treated as
    // relative, while "C:x" with its colon at position 1 is passed on unchanged.
    bool hasScheme = colon != std::string::npos && colon >= 1;  // "http:", "mailto:", "C:"
    bool rooted = !t.empty() && (t[0] == '\\' || t[0] == '/');
    if (hasScheme || rooted) return target;
    std::filesystem::path p = programFolder;
    std::string part;
    // Both separators split the path and empty parts are dropped, so "help//en\index.htm" becomes
    // help, en and index.htm below the program folder.
    for (char c : t) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) p /= part;
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) p /= part;
    return FileExists(p) ? p.u16string() : target;
}

}  // namespace

// Builds the parts on the shared desktop object and then works in a fixed order, since later steps
// read what earlier ones set. A copy that hands over returns early with AppStarted false, and by
// then App.Terminate has been called; it shows no tray icon, schedules no check and starts no
// search for a receiver.
TForm1::TForm1(ProgramContext& context)
    : Window(context.Desk),
      ImageConfig(Window),
      ImageButtonPage(Window),
      ImageDpiPage(Window),
      Keys(Window),
      CoolTrayIcon1(context.Desk),
      TntPopupMenuTrayIcon(context.Desk),
      TntPopupMenuButtonConfig(context.Desk),
      TntPopupMenuLanguage(context.Desk),
      ColorDialog1(context.Desk),
      TntOpenDialog1(context.Desk),
      TntSaveDialog1(context.Desk),
      Link(context.App, context.HidCtrl, context.Profiles,
           LinkEnvironment{AppStarted, ShowOnArrival, context.Settings.VendorId, context.Settings.ProductId,
                           context.Settings.DpiIndicator, context.Settings.Thresholds.Empty,
                           context.Settings.Thresholds.Full, context.Settings.BatteryValidMin,
                           context.Settings.BatteryValidMax, context.Settings.LastDeviceDpi},
           *this),
      BatteryNotice(context.Settings.LowBatteryPercent),
      ctx_(context) {
    Window.Hide();
    // Other copies of the program find this window by its class.
    Window.ClassName = kMainWindowClass;
    Window.OnClose = [this](bool& allow) { FormClose(allow); };
    // The list is made anew at each call, so it follows a change of page and a rebuilt skin. It
    // can hold null pointers until BuildMainSkins has run.
    Keys.Skins = [this] { return std::vector<TSkin*>{MainSkin.get(), SelectedPageSkin()}; };
    PrepareAccessibility();
    CoolTrayIcon1.Menu = &TntPopupMenuTrayIcon;
    CoolTrayIcon1.OnDblClick = [this] { CoolTrayIcon1DblClick(); };
    // The English captions of this menu are placeholders: ApplyLanguageTexts finds the items by
    // their names and replaces the captions once a language is active.
    MenuItem& config = TntPopupMenuTrayIcon.Items.Add("Config", u"Control panel");
    config.OnClick = [this](MenuItem&) { ConfigClick(); };
    // Shown only where the desktop offers it (OfferStartWithDesktop).
    MenuItem& autostart = TntPopupMenuTrayIcon.Items.Add("StartWithDesktop", u"Start with the desktop");
    autostart.Visible = false;
    autostart.Toggle = true;
    autostart.OnClick = [this](MenuItem& item) { StartWithDesktopClick(item); };
    TntPopupMenuTrayIcon.Items.Add("N1", u"-");
    TntPopupMenuTrayIcon.Items.Add("Exit", u"Exit").OnClick = [this](MenuItem&) { ExitClick(); };

    // Later copies may reach this window even from a lower integrity level.
    AcceptMessageFromLowerRights(ctx_.Desk, WM_INSTANCE_EXIT, kMessageFilterAdd);
    AcceptMessageFromLowerRights(ctx_.Desk, WM_INSTANCE_SHOW, kMessageFilterAdd);
    // Has to be set before CheckSingleInstance, which builds the skins from this folder. The same
    // holds for the two language steps that follow: the skins take the active character set, and
    // BuildMainSkins counts the entries of the language menu.
    SkinsFolder = ProgramFolder() / "skins";
    SelectLanguageTable();
    PrepareLanguageMenu();
    // The popup menus' own look: translucent black over the blurred screen, red frame and bar.
    InstallMenuSkin(ctx_.Desk, MainWindowMenuStyle());
    // Whether this copy runs at all; a copy that hands over to a running one stops here.
    AppStarted = CheckSingleInstance();
    if (!AppStarted) return;
    // Tray icons.
    HasConnectedIcon = ConnectedIcon.LoadFromFile(ProgramFolder() / "Icon.ico") && !ConnectedIcon.Empty();
    // Without a usable IconUnplug.ico the flag stays false, and UpdatePresenceUi goes on showing
    // the connected icon when the receiver is gone.
    HasDisconnectedIcon = DisconnectedIcon.LoadFromFile(ProgramFolder() / "IconUnplug.ico") && !DisconnectedIcon.Empty();
    if (HasConnectedIcon) CoolTrayIcon1.SetIcon(ConnectedIcon);
    CoolTrayIcon1.SetVisible(true);
    // A desktop without a notification area would leave the program out of reach: once its panel
    // has had time to come up, the user is told how to open the window instead.
    trayHostCheck_ = ctx_.App.Schedule(kTrayHostWait, [this] {
        // The handle is cleared first because the task has now run; FormDestroy cancels only a
        // handle that is not 0.
        trayHostCheck_ = 0;
        if (!CoolTrayIcon1.HostPresent()) CoolTrayIcon1.Notify(kAppTitle, LanguageText(kTextNoTrayHost));
    });
    PrepareFileDialogs();
    UpdatePresenceUi();
    Window.SetDoubleBuffered(true);
    Window.SetAutoSize(true);
    // Centres the window by halving the space left over: on a 1920 by 1080 screen a window of 800
    // by 600 goes to 560, 240. Autosizing is switched on beforehand, so the size is read with it
    // in force.
    Window.SetBounds((ctx_.Desk.ScreenWidth() - Window.Width()) / 2, (ctx_.Desk.ScreenHeight() - Window.Height()) / 2,
                     Window.Width(), Window.Height());
    // A receiver that is already plugged in arrives now.
    if (!Link.IsOpen()) ctx_.HidCtrl.Enumerate();
}

TForm1::~TForm1() { FormDestroy(); }

// The dialogs are kept as plain pointers and are set after construction. The callbacks given to
// the pages and profile actions read these members at the moment of use, so they pick up the
// dialogs set here, and a null pointer makes them answer kModalCancel.
void TForm1::SetDialogs(TFormHint* hint, TFormSetup* setup) {
    FormHint = hint;
    FormSetup = setup;
}

// Gives null while the skin in question has not been built, so callers have to test the result.
// PictureOf, its counterpart, can return a reference because the picture controls exist as long as
// the form.
const TSkin* TForm1::SkinOf(Part part) const {
    switch (part) {
        case Part::Main: return MainSkin.get();
        case Part::ButtonPage: return ButtonPageSkin.get();
        case Part::DpiPage: return DpiPageSkin.get();
    }
    return nullptr;
}

const Image& TForm1::PictureOf(Part part) const {
    switch (part) {
        case Part::Main: return ImageConfig;
        case Part::ButtonPage: return ImageButtonPage;
        case Part::DpiPage: return ImageDpiPage;
    }
    return ImageConfig;
}

// Can be called ahead of the destructor, since the flag turns a second call into nothing.
// GeneralPage was given a reference to the button page's skin and therefore goes before the skins.
void TForm1::FormDestroy() {
    if (destroyed_) return;
    destroyed_ = true;
    if (trayHostCheck_) ctx_.App.CancelScheduled(std::exchange(trayHostCheck_, 0));
    GeneralPage.reset();
    ProfileFileActions.reset();
    AcceptMessageFromLowerRights(ctx_.Desk, WM_INSTANCE_EXIT, kMessageFilterRemove);
    AcceptMessageFromLowerRights(ctx_.Desk, WM_INSTANCE_SHOW, kMessageFilterRemove);
    MainSkin.reset();
    ButtonPageSkin.reset();
    DpiPageSkin.reset();
    // The findable windows go before the marker. A copy started in between still meets the marker,
    // finds no window to talk to and ends; with the marker gone first it could start up beside
    // this one.
    mainWindow_.reset();
    appWindow_.reset();
    semaphore_.reset();
}

// ---- start-up and instances

bool TForm1::CheckSingleInstance() {
    // Returns true only for a copy that is to run: no other holds the marker, no "Destroy" was
    // asked for, and both profiles and skins have loaded. Each other way out goes through end(),
    // which asks the application to terminate and supplies the false to return.
    Window.Hide();
    bool destroy = false;
    // The word counts only as the sole argument and in exactly this spelling; with two arguments
    // both are ignored. "Hide" is what the autostart entry passes, and it clears ShowOnArrival,
    // which is handed to the device link.
    if (ctx_.Args.size() == 1) {
        if (ctx_.Args[0] == "Destroy")
            destroy = true;
        else if (ctx_.Args[0] == "Hide")
            ShowOnArrival = false;
    }
    auto end = [this] {
        ctx_.App.Terminate();
        return false;
    };
    MarkerResult marker = MarkerResult::Failed;
    // The marker is kept in a member so that it lasts as long as the form and later copies can
    // meet it. Only AlreadyExists counts as a running copy; when the marker could not be made at
    // all, the start goes on.
    semaphore_ = NamedMarker::Create(ctx_.Desk, kInstanceSemaphoreName, marker);
    if (marker == MarkerResult::AlreadyExists) {
        WindowRef app = FindProgramWindow(ctx_.Desk, kApplicationWindowClass, kAppTitle);
        WindowRef main = FindProgramWindow(ctx_.Desk, kMainWindowClass, kAppTitle);
        // Both windows are needed: the first leads to the owning process, the second receives the
        // messages. They are created only after the skins are built, so a copy that is still
        // starting is not found, and this one then ends without disturbing it.
        if (app && main) {
            if (destroy) {
                // Opened only with the rights to wait for it, tell what it runs and end it.
                std::unique_ptr<ProcessHandle> process = ProcessHandle::OpenOwnerOf(ctx_.Desk, app);
                // The process handle is taken before this message goes out, because the window it
                // is derived from may be gone once the other copy obeys. The other copy then has
                // 2000 ms to end by itself.
                SendNotifyMessage(ctx_.Desk, main, WM_INSTANCE_EXIT, kInstanceGuardW, kInstanceGuardL);
                if (RuvWindow_IsProcessExist(process.get(), 2000)) {
                    // Only a copy of this very program is ended by force.
                    std::error_code ec;
                    // With an error code passed in, a path that cannot be resolved comes back
                    // empty. Two empty paths would compare equal, hence the test for emptiness
                    // before the comparison that permits ending the process.
                    auto theirs = std::filesystem::weakly_canonical(process->ExecutablePath(), ec);
                    auto ours = std::filesystem::weakly_canonical(CurrentExecutablePath(ctx_.Desk), ec);
                    if (!theirs.empty() && theirs == ours) process->Terminate(0);
                }
            } else {
                SendNotifyMessage(ctx_.Desk, main, WM_INSTANCE_SHOW, kInstanceGuardW, kInstanceGuardL);
                ctx_.App.Sleep(200);
            }
        }
        return end();
    }
    // "Destroy" with no other copy running has nothing to end, so this copy stops before it loads
    // profiles or skins.
    if (destroy) return end();

    // A damaged currentDpi.ini stops the start: its message is shown and the copy ends.
    std::string error;
    if (!LoadProfiles(ctx_.Profiles, ProgramFolder(), -1, DeviceDpiReaderFor(ctx_.Settings, error))) {
        ShowPlainMessage(ctx_.Desk, Utf8ToUtf16(error));
        return end();
    }
    if (BuildMainSkins()) {
        Window.Caption = kAppTitle;
        ShowTrayHint();
        CoolTrayIcon1.ShowHint = true;
        auto handler = [this](unsigned msg, std::uintptr_t w, std::intptr_t l) { return HandleInstanceMessage(msg, w, l); };
        // These windows appear only now that the skins exist, so another copy cannot find one that
        // is unable to open the main window. The application window has no handler and serves for
        // finding the process; the main one passes its messages to HandleInstanceMessage.
        appWindow_ = std::make_unique<FindableWindow>(ctx_.Desk, kApplicationWindowClass, kAppTitle, nullptr);
        mainWindow_ = std::make_unique<FindableWindow>(ctx_.Desk, kMainWindowClass, kAppTitle, handler);
        ApplyLanguageTexts();
        return true;
    }
    ShowPlainMessage(ctx_.Desk, u"No Skin Files!!");
    return end();
}

// Waits up to ms milliseconds and returns true only on a timeout, that is, when the process is
// known to be still running. A null handle, a failed wait and an unfamiliar result give false, so
// the caller does not end a process whose state it could not learn.
bool TForm1::RuvWindow_IsProcessExist(ProcessHandle* process, std::int64_t ms) {
    if (!process) return false;
    std::uint32_t raw = 0;
    switch (process->Wait(ms, raw)) {
        case WaitResult::Timeout:
            DebugOutput(ctx_.Desk, u"RuvWindow_IsProcessExist---return WAIT_TIMEOUT");
            return true;
        case WaitResult::Abandoned:
            DebugOutput(ctx_.Desk, u"RuvWindow_IsProcessExist---return WAIT_ABANDONED");
            return false;
        case WaitResult::Signalled:
            DebugOutput(ctx_.Desk, u"RuvWindow_IsProcessExist---return WAIT_OBJECT_0");
            return false;
        case WaitResult::Failed:
            DebugOutput(ctx_.Desk, u"RuvWindow_IsProcessExist---return WAIT_FAIL");
            DebugOutput(ctx_.Desk, LastErrorText(ctx_.Desk));
            return false;
        case WaitResult::Other:
            break;
    }
    char text[64];
    // Reached only for a result outside the named cases; its raw code is logged as eight
    // hexadecimal digits, so 258 reads 00000102.
    std::snprintf(text, sizeof text, "RuvWindow_IsProcessExist---return %08x", static_cast<unsigned>(raw));
    DebugOutput(ctx_.Desk, Utf8ToUtf16(text));
    return false;
}

// Returns true when the message was one of the two instance messages with the right guard values,
// whether or not the window could be shown. For anything else it returns false, meaning not
// handled.
bool TForm1::HandleInstanceMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
    if (msg != WM_INSTANCE_EXIT && msg != WM_INSTANCE_SHOW) return false;
    if (wParam != kInstanceGuardW || static_cast<std::uint32_t>(lParam) != kInstanceGuardL ||
        lParam != static_cast<std::intptr_t>(kInstanceGuardL))
        return false;
    if (msg == WM_INSTANCE_EXIT) {
        // The flag has to be set before Close, because FormClose reads it to choose between hiding
        // the window and ending the program.
        CloseEndsProgram = true;
        Window.Close();
    } else if (!Link.IsOpen() && !CoolTrayIcon1.HostPresent()) {
        // Without a tray icon to show the receiver's absence, the second start says it.
        CoolTrayIcon1.Notify(kAppTitle, LanguageText(kTextNotConnected));
    } else {
        ShowConfigWindow(true, false);
    }
    return true;
}

// ---- window

bool TForm1::BuildMainSkins() {
    // The pages hold references to the skins, so they go before the skins they refer to. A false
    // result from this method makes CheckSingleInstance show its message and end the program.
    PageButtons.reset();
    PageDpi.reset();
    MainSkin.reset();
    ButtonPageSkin.reset();
    DpiPageSkin.reset();
    // The three skins decode their state pictures when the window is shown.
    auto options = [this](Point at, Image& picture, void (TForm1::*click)(TSkin&, const TSkinButton&)) {
        // The click handler copies the member pointer, since the parameter is gone by the time the
        // skin calls back. The three skins share these options and differ in place, picture
        // control and handler.
        return SkinOptions{.at = at,
                           .ownerForm = &Window,
                           .pictureControl = &picture,
                           .onClick = [this, click](TSkin& s, const TSkinButton& b) { (this->*click)(s, b); },
                           .charset = LanguageCharset(),
                           .pictures = SkinPictures::OnShow};
    };
    MainSkin = std::make_unique<TSkin>(SkinsFolder, kMainSkinFile, options({0, 0}, ImageConfig, &TForm1::MainSkinClick));
    if (!MainSkin->HasDescription() || !MainSkin->HasNormalPicture()) {
        MainSkin.reset();
        return false;
    }
    MainSkin->ApplyWindowRegion(0xFFFFFF);
    // This item marks where the pages belong. Both page skins are placed at its top left corner,
    // one over the other, and SelectPage decides which lies on top; a main skin without the item
    // cannot be used.
    const TSkinButton* position = MainSkin->FindButton(kPagePositionItem);
    if (!position) return false;
    const PixelRect at = position->Main.Rect;
    ButtonPageSkin = std::make_unique<TSkin>(SkinsFolder, kButtonPageSkinFile,
                                             options({at.left, at.top}, ImageButtonPage, &TForm1::ButtonPageClick));
    DpiPageSkin = std::make_unique<TSkin>(SkinsFolder, kDpiPageSkinFile,
                                          options({at.left, at.top}, ImageDpiPage, &TForm1::DpiPageClick));
    MainSkin->SetButtonActive(kPagePositionItem, false);
    ConfigureButtonPage(*ButtonPageSkin, SkinsFolder);
    ConfigureDpiPage(*DpiPageSkin);
    // Counts the visible language entries so that the main skin is told whether there is a choice
    // to offer: with four visible it gets true, with one it gets false. The language menu must be
    // filled before this point.
    int offered = 0;
    for (auto& item : TntPopupMenuLanguage.Items.Items()) offered += item->Visible ? 1 : 0;
    ConfigureMainSkin(*MainSkin, ctx_.Settings.Thresholds.Empty, ctx_.Settings.Thresholds.Full, offered >= 2);
    CreatePages();
    PrepareMenus();
    CreateGeneralSettings();
    return MainSkin && ButtonPageSkin && DpiPageSkin;
}

// Runs after CreatePages at start-up, and its callbacks test or look up their targets when called.
// Without the message window a question is answered with kModalCancel, so nothing proceeds as if
// the user had agreed.
void TForm1::CreateGeneralSettings() {
    GeneralPage.reset();
    // The report rate is followed by the DPI levels, which the DPI page shows on both pages.
    if (ButtonPageSkin)
        GeneralPage = std::make_unique<GeneralSettings>(GeneralSettings::Environment{*ButtonPageSkin, ctx_.Profiles, [this] {
            if (PageDpi) PageDpi->ShowDpiLevels();
        }});
    ProfileFileActions = std::make_unique<ProfileActions>(ProfileActions::Environment{
        ctx_.Profiles, TntOpenDialog1, TntSaveDialog1,
        [this](const std::string& skin, const std::u16string& message, const std::u16string& title,
               const std::u16string& second) {
            return FormHint ? FormHint->ShowSkinMessage(skin, message, title, second) : kModalCancel;
        },
        [this](int i) { return LanguageText(i); }, [this] { RefreshPages(); }, [this] { Link.ApplyToDevice(true); }});
}

// Both dialogs offer profile files and start in the program's config folder; the open dialog
// takes only an existing file.
void TForm1::PrepareFileDialogs() {
    TntOpenDialog1.Options = kOfHideReadOnly | kOfPathMustExist | kOfFileMustExist | kOfEnableSizing;
    TntOpenDialog1.DefaultExt = u".pro";
    // Built from the default extension so that the two cannot drift apart; the filter becomes
    // "Gaming Mouse Profile|*.pro". The folder below is filled in only where none has been set,
    // and the save dialog takes over the open dialog's values.
    TntOpenDialog1.Filter = u"Gaming Mouse Profile|*" + TntOpenDialog1.DefaultExt;
    if (TntOpenDialog1.InitialDir.empty()) TntOpenDialog1.InitialDir = ProgramFolder() / "config";
    TntSaveDialog1.DefaultExt = TntOpenDialog1.DefaultExt;
    TntSaveDialog1.Filter = TntOpenDialog1.Filter;
    if (TntSaveDialog1.InitialDir.empty()) TntSaveDialog1.InitialDir = TntOpenDialog1.InitialDir;
}

MenuSkinStyle TForm1::MainWindowMenuStyle() {
    MenuSkinStyle style;
    // Colours carry red in the lowest byte, as a Windows COLORREF does, so 255 is pure red here
    // and not blue.
    style.FrameColor = 255;
    style.BackgroundColor = 0;
    style.TextColor = 0xFFFFFF;
    style.BackgroundAlpha = 75;
    style.HighlightAlpha = 100;
    style.DisabledTextColor = 0x808080;
    style.DefaultTextColor = 0;
    style.HighlightTextColor = 0;
    style.HighlightFrameColor = 255;
    style.HighlightFillColor = 255;
    return style;
}

void TForm1::PrepareMenus() {
    // The language menu opens at the "Language" item and is as wide as the item; the button page
    // measures its menu by the button item it opens from.
    auto measure = [this](const MenuItem& item, int& width, int& height) {
        // This width serves while there is no main skin or it has no "Language" item. The item is
        // looked up at each measuring, so the width follows a rebuilt skin.
        int w = 101;
        if (MainSkin)
            if (const TSkinButton* b = MainSkin->FindButton("Language")) w = b->Main.Rect.Width();
        MeasureSkinMenuItem(w, item, width, height);
    };
    TntPopupMenuLanguage.Items.ForEach([&](MenuItem& item) { item.OnMeasure = measure; });
    // The skinned look measures and draws the items itself; without it the program does.
    for (PopupMenu* menu : {&TntPopupMenuButtonConfig, &TntPopupMenuLanguage})
        menu->OwnerDraw = !MenuSkinInstalled(ctx_.Desk);
}

// Dereferences both page skins, so BuildMainSkins must have made them first. The DPI page receives
// the button page's skin as well, because the DPI levels are shown on both.
void TForm1::CreatePages() {
    PageButtons = std::make_unique<ButtonPage>(ButtonPage::Environment{
        *ButtonPageSkin, ImageButtonPage, TntPopupMenuButtonConfig, ctx_.Profiles,
        [this](int i) { return LanguageText(i); },
        [this](const std::string& skin, const std::u16string& message, const std::u16string& title,
               const std::u16string& second) {
            return FormHint ? FormHint->ShowSkinMessage(skin, message, title, second) : kModalCancel;
        },
        [this] { ResetSkinStates(); }});
    ConnectAssignDialog();
    PageDpi = std::make_unique<DpiPage>(DpiPage::Environment{
        *DpiPageSkin, *ButtonPageSkin, ctx_.Profiles, ctx_.Settings.DpiIndicator, ColorDialog1,
        [this](int i) { return LanguageText(i); }, [this] { ResetSkinStates(); }});
}

// The button page's "HotKey" and "MacroManagement" entries open the setup window.
void TForm1::ConnectAssignDialog() {
    // The setup window is looked up when the dialog is asked for, as it is set after this
    // connection is made. The working slot goes through by reference, so the dialog's changes
    // reach the button page.
    PageButtons->AssignDialog = [this](const std::string& skinFile, int mode, ButtonSlot& working) {
        return FormSetup ? FormSetup->RunAssignDialog(skinFile, mode, working) : kModalCancel;
    };
}

// Offers the click to each part in turn until one reports that it took it. The general settings
// come last because their result is not examined, so nothing placed after them would know whether
// the click was used.
void TForm1::ButtonPageClick(TSkin&, const TSkinButton& button) {
    if (PageButtons && PageButtons->Click(button)) return;
    if (PageDpi && PageDpi->ButtonPageClick(button)) return;
    // The general settings take the page's other items (report rate, pointer settings).
    if (GeneralPage) GeneralPage->PageClick(button);
}

void TForm1::DpiPageClick(TSkin&, const TSkinButton& button) {
    if (PageDpi) PageDpi->Click(button);
}

// Brings icon, menu and window in line with the link. With the link closed the "Config" entry is
// greyed and the window is hidden, since its contents belong to a connected mouse. The hint is
// renewed at the end because it names the missing connection.
void TForm1::UpdatePresenceUi() {
    MenuItem* config = TntPopupMenuTrayIcon.Items.Find("Config");
    if (Link.IsOpen()) {
        if (HasConnectedIcon) {
            CoolTrayIcon1.SetIcon(ConnectedIcon);
            CoolTrayIcon1.Refresh();
        }
        if (config) config->Enabled = true;
    } else {
        if (HasConnectedIcon) {
            CoolTrayIcon1.SetIcon(HasDisconnectedIcon ? DisconnectedIcon : ConnectedIcon);
            CoolTrayIcon1.Refresh();
        }
        if (config) config->Enabled = false;
        HideWindow();
    }
    CoolTrayIcon1.MenuChanged();
    ShowTrayHint();
}

void TForm1::ResetSkinStates() {
    for (TSkin* s : {MainSkin.get(), ButtonPageSkin.get(), DpiPageSkin.get()})
        if (s) s->ReleaseHover();
}

// The window's pictures are decoded only while it is shown: hidden in the tray, the program keeps
// the skins' files and the controls' state, and showing it draws them anew. Of the two pages only
// the one on top is drawn; the other is when it is chosen.
void TForm1::ShowWindow() {
    // The pictures are restored before the window is shown, so that it does not appear with its
    // controls still empty. A null skin is skipped.
    for (TSkin* s : {MainSkin.get(), SelectedPageSkin()})
        if (s) s->Restore();
    Window.Show();
}

TSkin* TForm1::SelectedPageSkin() const {
    return SelectedPage == kPageDpi ? DpiPageSkin.get() : ButtonPageSkin.get();
}

// Releases the pictures of both pages, not just the selected one, and does so after hiding, so the
// emptied controls are not seen. ShowWindow restores what it needs.
void TForm1::HideWindow() {
    Window.Hide();
    Keys.Reset();
    for (TSkin* s : {MainSkin.get(), ButtonPageSkin.get(), DpiPageSkin.get()})
        if (s) s->Release();
}

// With the link closed this only clears the hover states. A hidden window, or one with reload set,
// reads the profiles afresh and opens on the button page; a window already visible is just brought
// forward and keeps its current page and values. With visible false and reload true the data is
// renewed and the window stays hidden.
void TForm1::ShowConfigWindow(bool visible, bool reload) {
    ResetSkinStates();
    if (Link.IsOpen()) {
        if (reload || !Window.Visible()) {
            // A damaged currentDpi.ini stops the reload after its message; the window stays as it was.
            std::string error;
            if (!LoadProfiles(ctx_.Profiles, ProgramFolder(), -1, DeviceDpiReaderFor(ctx_.Settings, error))) {
                ShowPlainMessage(ctx_.Desk, Utf8ToUtf16(error));
                ResetSkinStates();
                return;
            }
            RefreshPages();
            SelectProfile(ctx_.Profiles.DisplayedProfile);
            SelectPage(kPageButtons);
            if (visible)
                ShowWindow();
            else
                HideWindow();
        }
        if (visible) {
            // Undoes a minimising by the BUTTON_MIN item; bringing the window to the front is a
            // separate step.
            Window.Restore();
            BringToFront(Window);
        }
    }
    ResetSkinStates();
}

void TForm1::RefreshPages() {
    if (PageButtons) PageButtons->ShowButtonTexts(-1);
    if (PageDpi) PageDpi->ShowDpiValues();
    if (GeneralPage) GeneralPage->ShowReportRate();  // ends with the DPI levels of both pages
    if (PageDpi) PageDpi->Refresh();
    if (GeneralPage) GeneralPage->ShowPointerSettings();
    Link.RefreshBattery();
}

void TForm1::SelectPage(int index) {
    if (!MainSkin) return;
    // An index other than kPageDpi selects the button page, so SelectedPage holds one of just two
    // values and SelectedPageSkin can rely on that.
    SelectedPage = index == kPageDpi ? kPageDpi : kPageButtons;
    MainSkin->SetButtonChecked(SelectedPage == kPageDpi ? "DPI Page" : "Button Page", true);
    TSkin* page = SelectedPageSkin();
    if (!page) return;
    // While the main skin is released the window is hidden, and the page need not be decoded yet:
    // ShowWindow restores the selected page later. SelectedPage is stored first for that reason.
    if (!MainSkin->Released()) page->Restore();
    page->ShowOnTop();
    // The page underneath cannot be seen: its pictures go until it is chosen again, so that it
    // takes no memory and a change of screen density does not resample it.
    TSkin* other = SelectedPage == kPageDpi ? ButtonPageSkin.get() : DpiPageSkin.get();
    if (other && other != page) other->Release();
}

void TForm1::SelectProfile(int index) {
    // An index outside the profiles is ignored, which also protects the lookup in kProfileItems;
    // with five profiles, 0 to 4 pass.
    if (!MainSkin || index < 0 || index >= static_cast<int>(kProfileCount)) return;
    if (!MainSkin->IsButtonChecked(kProfileItems[index])) MainSkin->SetButtonChecked(kProfileItems[index], true);
    // Has to be set before the refresh, because the pages draw from the displayed profile of the
    // shared profile set.
    ctx_.Profiles.DisplayedProfile = index;
    RefreshPages();
}

void TForm1::OpenShellTarget(const std::u16string& target) {
    // An empty setting stops here; ShellTarget would otherwise arrive at the program folder itself
    // and test that.
    if (target.empty()) return;
    ShellOpen(ctx_.Desk, ShellTarget(ProgramFolder(), target));
}

void TForm1::MainSkinClick(TSkin&, const TSkinButton& button) {
    const std::string& name = button.Name;
    if (name == "Button Page" || name == "DPI Page") {
        SelectPage(name == "DPI Page" ? kPageDpi : kPageButtons);
        return;
    }
    for (int k = 0; k < static_cast<int>(kProfileCount); ++k)
        if (name == kProfileItems[k]) {
            SelectProfile(k);
            return;
        }
    if (name == "BUTTON_MIN") {
        Window.Minimize();
    } else if (name == "BUTTON_EXIT" || name == "BUTTON_CANCEL") {
        // Both items send the window back to the tray, as the exit flag is not set here and
        // FormClose then hides it.
        Window.Close();
    } else if (name == "BUTTON_APPLY") {
        Link.ApplyToDevice(true);
    } else if (name == "BUTTON_OK") {
        // Applied before closing, while the window still shows the profile being sent.
        Link.ApplyToDevice(true);
        Window.Close();
    } else if (name == "WWW") {
        OpenShellTarget(ctx_.Settings.Www);
    } else if (name == "Help") {
        OpenShellTarget(ctx_.Settings.Help);
    } else if (name == "Save" || name == "Load" || name == "Reset" || name == "Reset All") {
        if (ProfileFileActions) ProfileFileActions->MainSkinClick(name);
    } else if (name == "Language") {
        const PixelRect& r = button.Main.Rect;
        SetMenuMinWidth(ctx_.Desk, r.Width());
        // Adds up screen position, picture position and item rectangle, and uses the item's bottom
        // edge so the menu opens right beneath it. With the window at 300, 200, the picture at 0,
        // 0 and an item with left 40 and bottom 30, the menu opens at 340, 230.
        TntPopupMenuLanguage.Popup(Window.Left() + ImageConfig.Left() + r.left, Window.Top() + ImageConfig.Top() + r.bottom);
        ResetSkinStates();
    }
    // "Page position", "Battery" and "BatteryImage" only show things.
}

void TForm1::CoolTrayIcon1DblClick() {
    // The window must not open under a button that is still held down: wait for its release. The
    // short timer wakes the wait when the release reaches another program's window.
    Timer poll(ctx_.App, 10, true);
    // Messages are handled during the wait, so the program can be told to end meanwhile; both that
    // and a false result from HandleMessage leave the loop even if the button is still down.
    while (!ctx_.App.Terminated() && ctx_.Desk.PrimaryButtonDown()) {
        if (!ctx_.App.HandleMessage()) break;
    }
    // Without a receiver there is no window to open: the click says why.
    if (!Link.IsOpen() && !ctx_.App.Terminated()) {
        CoolTrayIcon1.Notify(kAppTitle, LanguageText(kTextNotConnected));
        return;
    }
    ShowConfigWindow(true, false);
}

void TForm1::ConfigClick() { ShowConfigWindow(true, false); }

void TForm1::ExitClick() {
    CloseEndsProgram = true;
    Window.Close();
}

void TForm1::FormClose(bool& allow) {
    // Nothing may stay on screen (or keep its keyboard hook) over a hidden or ending main window.
    if (FormSetup) FormSetup->CloseWindow();
    if (FormHint) FormHint->CloseBox();
    // Refusing the close keeps the window and the link alive behind the tray icon, so the next
    // opening only has to show it again.
    if (!CloseEndsProgram) {
        HideWindow();
        allow = false;
        return;
    }
    allow = true;
    ctx_.App.Terminate();
}

// ---- languages

void TForm1::SelectLanguageTable() { Language.Select(UserDefaultLanguageId(ctx_.Desk), ctx_.Settings.Language); }

void TForm1::PrepareLanguageMenu() {
    for (const LanguageMenuEntry& e : kLanguageMenu) {
        // The caption comes from the entry's own table and not from the active one, so it reads
        // the same whichever language is in use.
        MenuItem& item = TntPopupMenuLanguage.Items.Add(e.name, std::u16string(LanguageTextOf(e.table, 77)));
        item.Tag = e.code;
        item.OnClick = [this](MenuItem& it) { SetLanguage(static_cast<std::int32_t>(it.Tag)); };
    }
}

void TForm1::SetLanguage(std::int32_t code) {
    if (code != ctx_.Settings.Language) {
        // Stored first because SelectLanguageTable reads the setting, and the captions in turn
        // read the table it selects. With -1 stored, choosing English counts as a change to 0 even
        // on an English system, and the choice is then fixed against the system language.
        ctx_.Settings.Language = code;
        SelectLanguageTable();
        ApplyLanguageTexts();
        std::string error;
        // A failed save is reported but not undone: the new language stays in use for this run.
        if (!talvaron::SaveLanguage(ctx_.Settings, error)) ShowPlainMessage(ctx_.Desk, Utf8ToUtf16(error));
        for (TSkin* s : {MainSkin.get(), ButtonPageSkin.get(), DpiPageSkin.get()})
            if (s) s->SetCharset(LanguageCharset(), true);
        ShowTrayHint();
    }
    // Button texts follow the language too.
    if (PageButtons) PageButtons->ShowButtonTexts(-1);
}

// Used at start-up and after a change of language. Menu items and skins that do not exist are
// skipped, and each skin is redrawn once after its texts have been set.
void TForm1::ApplyLanguageTexts() {
    Keys.NamesChanged();
    if (MenuItem* item = TntPopupMenuTrayIcon.Items.Find("Config")) item->Caption = LanguageText(kTextTrayControlPanel);
    if (MenuItem* item = TntPopupMenuTrayIcon.Items.Find("Exit")) item->Caption = LanguageText(kTextTrayExit);
    if (MenuItem* item = TntPopupMenuTrayIcon.Items.Find("StartWithDesktop")) item->Caption = LanguageText(kTextStartWithDesktop);
    CoolTrayIcon1.MenuChanged();
    for (const MenuText& m : kButtonMenuTexts)
        if (MenuItem* item = TntPopupMenuButtonConfig.Items.Find(m.item)) item->Caption = LanguageText(m.text);
    for (const LanguageMenuEntry& e : kLanguageMenu)
        if (MenuItem* item = TntPopupMenuLanguage.Items.Find(e.name)) {
            item->Caption = std::u16string(LanguageTextOf(e.table, 77));
            // The mark follows the table in use and not the stored code, so it is also right when
            // no code is stored: on a Russian system with -1 the Russian entry is checked.
            item->Checked = Language.Selected() && Language.Table() == e.table;
        }
    if (MainSkin) {
        for (const SkinText& t : kMainSkinTexts) MainSkin->SetButtonText(t.item, LanguageText(t.text));
        // The number shown is one more than the profile index: for n = 3 the item "Profile3" at
        // index 2 gets the language's word for profile followed by 3.
        for (int n = 1; n <= 5; ++n)
            MainSkin->SetButtonText(kProfileItems[n - 1], LanguageText(kTextProfile) + Utf8ToUtf16(std::to_string(n)));
        MainSkin->RedrawAll();
    }
    if (ButtonPageSkin) {
        for (const SkinText& t : kButtonPageTexts) ButtonPageSkin->SetButtonText(t.item, LanguageText(t.text));
        ButtonPageSkin->RedrawAll();
    }
    if (DpiPageSkin) {
        for (const SkinText& t : kDpiPageTexts) DpiPageSkin->SetButtonText(t.item, LanguageText(t.text));
        if (PageDpi) PageDpi->ShowColourCaptions();
        DpiPageSkin->RedrawAll();
    }
}

// ---- device link host

void TForm1::CloseMainWindow() { Window.Close(); }

// Blocks the tray icon and the three picture controls together, so that neither the tray nor a
// skin starts something while the link has the window locked. A call with false releases the same
// set.
void TForm1::LockUserInterface(bool locked) {
    locked_ = locked;
    CoolTrayIcon1.Enabled = !locked;
    CoolTrayIcon1.MenuChanged();
    for (Image* image : {&ImageConfig, &ImageButtonPage, &ImageDpiPage}) image->SetEnabled(!locked);
}

bool TForm1::SaveProfileChoice() {
    std::string error;
    // The qualified name reaches the free function; unqualified, the member of the same name would
    // hide it. The caller gets false only after the user has seen the message.
    if (talvaron::SaveProfileChoice(ctx_.Settings, ctx_.Profiles, error)) return true;
    ShowPlainMessage(ctx_.Desk, Utf8ToUtf16(error));
    return false;
}

void TForm1::ApplyPointerSettings() { talvaron::ApplyPointerSettings(ctx_.Profiles.Displayed(), ctx_.Pointer); }

void TForm1::SaveAllProfiles() { SaveProfiles(ctx_.Profiles, ProgramFolder(), -1); }

void TForm1::SaveDeviceDpi(int level) {
    std::string error;
    if (!talvaron::SaveDeviceDpi(ctx_.Settings, level, error)) ShowPlainMessage(ctx_.Desk, Utf8ToUtf16(error));
}

void TForm1::RefreshDpiPage() {
    if (PageDpi) PageDpi->ShowDpiLevels();
}

// The battery gauge and picture are items of the main skin, so they exist exactly as long as that
// skin does.
bool TForm1::BatteryDisplayExists() { return MainSkin != nullptr; }

void TForm1::SetBatteryGauge(int thresholdPercent, int value) {
    if (!MainSkin) return;
    MainSkin->SetGaugeThreshold("Battery", thresholdPercent);
    MainSkin->SetGaugeValue("Battery", value);
}

void TForm1::ShowBatteryPicture(const std::string& file) {
    if (MainSkin) MainSkin->ShowStaticPicture("BatteryImage", SkinsFolder, file);
}

void TForm1::BatteryChanged() {
    // A copy that is not running has no tray icon to speak through, so readings are dropped until
    // the start has succeeded.
    if (!AppStarted) return;
    ShowTrayHint();
    const BatteryView view = CurrentBatteryView();
    // A balloon from the tray: it neither opens the window nor takes the focus from a game.
    // Counted as given only once something showed it; otherwise the next reading tries again.
    if (BatteryNotice.Update(view))
        CoolTrayIcon1.Notify(kAppTitle, LowBatteryMessage(LanguageText(kTextBatteryLow), view.Percent), [this](bool shown) {
            if (!shown) BatteryNotice.NotShown();
        });
}

// ---- the battery in the tray

BatteryView TForm1::CurrentBatteryView() const {
    BatteryView view;
    // Without a link the default view is returned, whose level of -1 means no reading, so an old
    // level is not shown for a mouse that is gone.
    if (!Link.IsOpen()) return view;
    view.Charging = Link.Charging();
    view.Charged = Link.Battery().Charged;
    // A level of 0 is a genuine reading and is converted; only negative values keep the -1. The
    // conversion uses the same empty and full thresholds that the main skin is configured with.
    if (Link.Battery().BatteryLevel >= 0)
        view.Percent = GaugeTextPercent(Link.Battery().BatteryLevel, ctx_.Settings.Thresholds.Empty,
                                        ctx_.Settings.Thresholds.Full);
    return view;
}

// Puts the title on the first line and the battery or the missing connection on the second, for
// example "27 %" below the title. With a link but no reading there is no second line.
void TForm1::ShowTrayHint() {
    std::u16string hint = kAppTitle;
    const std::u16string line = Link.IsOpen() ? BatteryLine(CurrentBatteryView(), LanguageText(kTextCharging), LanguageText(kTextCharged))
                                              : LanguageText(kTextNotConnected);
    if (!line.empty()) hint += u"\n" + line;
    // Setting the hint only when it differs spares the tray an update for each repeated reading.
    if (hint != CoolTrayIcon1.Hint()) CoolTrayIcon1.SetHint(hint);
}

void TForm1::DebugLine(const std::u16string& line) { DebugOutput(ctx_.Desk, line); }

}  // namespace talvaron

namespace talvaron {

// ---- starting with the desktop session

void TForm1::OfferStartWithDesktop(StartWithDesktop choice) {
    startWithDesktop_ = std::move(choice);
    if (MenuItem* item = TntPopupMenuTrayIcon.Items.Find("StartWithDesktop")) {
        item->Visible = static_cast<bool>(startWithDesktop_.Enabled && startWithDesktop_.Set);
        // Enabled is called only after the line above has found both functions present, since an
        // item that is not offered has no state to ask for.
        item->Checked = item->Visible && startWithDesktop_.Enabled();
    }
    CoolTrayIcon1.MenuChanged();
}

void TForm1::StartWithDesktopClick(MenuItem& item) {
    if (!startWithDesktop_.Set) return;
    std::string error;
    // Asks for the opposite of the present mark. If that fails the mark stays as it was, matching
    // the unchanged state.
    if (!startWithDesktop_.Set(!item.Checked, error)) {
        ShowPlainMessage(ctx_.Desk, Utf8ToUtf16(error));
        return;
    }
    // Reads the state back instead of assuming the request took effect, so the mark shows what the
    // desktop will really do at the next login.
    item.Checked = startWithDesktop_.Enabled();
    CoolTrayIcon1.MenuChanged();
}

}  // namespace talvaron
