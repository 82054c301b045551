// The main window: a borderless skinned window that lives behind the notification-area icon and
// is shown only while the mouse's receiver is connected. It holds the three skins of the window
// (frame, button page, DPI page), the tray icon and its menu, the button-function and language
// menus, the device link, and it answers the two messages a later copy of the program sends.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "app/battery_notice.h"
#include "app/language.h"
#include "device/device_link.h"
#include "device/profile_table.h"
#include "pages/button_page.h"
#include "settings/settings.h"
#include "skin/menu_skin.h"
#include "pages/dpi_page.h"
#include "platform/color_dialog.h"
#include "pages/general_settings.h"
#include "pages/profile_actions.h"
#include "platform/file_dialog.h"
#include "platform/form.h"
#include "platform/hid.h"
#include "platform/instance_link.h"
#include "platform/menu.h"
#include "platform/pointer_settings.h"
#include "platform/tray.h"
#include "skin/skin.h"
#include "skin/window_keyboard.h"

namespace talvaron {

class TFormHint;
class TFormSetup;

// Names and values that other copies of the program rely on.
inline constexpr char16_t kAppTitle[] = u"Talvaron Wireless Gaming Mouse";
inline constexpr char16_t kInstanceSemaphoreName[] = u"ZR VK714T wireless mouse Semaphore";
inline constexpr char16_t kApplicationWindowClass[] = u"TApplication";
inline constexpr char16_t kMainWindowClass[] = u"TForm1";
inline constexpr unsigned WM_INSTANCE_EXIT = 1135;  // WM_USER + 111
inline constexpr unsigned WM_INSTANCE_SHOW = 1137;  // WM_USER + 113
// Both instance messages carry these in wParam and lParam; anything else is ignored.
inline constexpr std::uint16_t kInstanceGuardW = 0x7A1C;
inline constexpr std::uint32_t kInstanceGuardL = 0x54A1B0C5u;

inline constexpr int kPageButtons = 0;
inline constexpr int kPageDpi = 1;

// What one copy of the program runs with.
struct ProgramContext {
    Application& App;
    Desktop& Desk;
    HidDeviceController& HidCtrl;
    PointerSettings& Pointer;
    AppSettings& Settings;
    ProfileTable& Profiles;
    std::vector<std::string> Args;  // the command-line words after the program name
};

class TForm1 : public DeviceLinkHost {
public:
    explicit TForm1(ProgramContext& context);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // --- start-up and instances
    bool CheckSingleInstance();
    bool RuvWindow_IsProcessExist(ProcessHandle* process, std::int64_t ms);
    // The main window's message handler for the instance messages; false: not handled.
    bool HandleInstanceMessage(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

    // --- window
    void UpdatePresenceUi() override;
    void ShowConfigWindow(bool visible, bool reload) override;
    void ResetSkinStates();
    // Shows the window with its skins' pictures decoded; hides it and drops them.
    void ShowWindow();
    void HideWindow();
    void RefreshPages();
    void SelectPage(int index);
    // The skin of the page on top.
    TSkin* SelectedPageSkin() const;
    void SelectProfile(int index);
    void MainSkinClick(TSkin& skin, const TSkinButton& button);
    void ButtonPageClick(TSkin& skin, const TSkinButton& button);
    void DpiPageClick(TSkin& skin, const TSkinButton& button);
    void CoolTrayIcon1DblClick();

    // The tray menu's "Start with the desktop", where the desktop has such a thing (Linux: an
    // autostart entry): whether it is on, and turning it on or off (false with the reason).
    struct StartWithDesktop {
        std::function<bool()> Enabled;
        std::function<bool(bool on, std::string& error)> Set;
    };
    void OfferStartWithDesktop(StartWithDesktop choice);
    void ConfigClick();
    void ExitClick();
    void FormClose(bool& allow);
    // Builds the three skins of the window; false when the main skin or its page position is missing.
    bool BuildMainSkins();

    // --- languages
    void SelectLanguageTable();
    void SetLanguage(std::int32_t code);
    void ApplyLanguageTexts();
    std::u16string LanguageText(int index) const { return Language.Text(index); }
    int LanguageCharset() const { return Language.Charset(); }

    // --- device link host
    void CloseMainWindow() override;
    void LockUserInterface(bool locked) override;
    bool SaveProfileChoice() override;
    void ApplyPointerSettings() override;
    void SaveAllProfiles() override;
    void SaveDeviceDpi(int level) override;
    void RefreshDpiPage() override;
    bool BatteryDisplayExists() override;
    void SetBatteryGauge(int thresholdPercent, int value) override;
    void ShowBatteryPicture(const std::string& file) override;
    void BatteryChanged() override;

    // --- the battery in the tray
    // What the battery display shows now; nothing while no receiver is connected.
    BatteryView CurrentBatteryView() const;
    // The tooltip: the title, and below it the battery's level or state when there is one.
    void ShowTrayHint();

    void DebugLine(const std::u16string& line) override;

    // The message box and the key-combination and macro manager window, once the program has
    // made them (null when they are gone).
    void SetDialogs(TFormHint* hint, TFormSetup* setup);

    // --- what the program and the user's side read
    const Form& MainWindow() const { return Window; }
    const TrayIcon& Tray() const { return CoolTrayIcon1; }  // its Menu is the tray menu
    const PopupMenu& ButtonMenu() const { return TntPopupMenuButtonConfig; }
    const WindowKeyboard& Keyboard() const { return Keys; }
    const DeviceLink& Device() const { return Link; }
    const std::filesystem::path& SkinFolder() const { return SkinsFolder; }
    // The page the window shows (kPageButtons or kPageDpi).
    int ShownPage() const { return SelectedPage; }
    // One of the window's three skins (null while it is not built) and the picture it draws into.
    enum class Part { Main, ButtonPage, DpiPage };
    const TSkin* SkinOf(Part part) const;
    const Image& PictureOf(Part part) const;
    // The button page's logic; null while the skins are not built.
    const ButtonPage* ButtonPageLogic() const { return PageButtons.get(); }

    ProgramContext& Context() { return ctx_; }
    const std::filesystem::path& ProgramFolder() const { return ctx_.Settings.ProgramFolder; }
    bool Locked() const { return locked_; }

private:
    // --- components
    Form Window;
    Image ImageConfig;
    Image ImageButtonPage;
    Image ImageDpiPage;
    // Tab through the main skin's controls and the shown page's.
    WindowKeyboard Keys;
    TrayIcon CoolTrayIcon1;
    PopupMenu TntPopupMenuTrayIcon;
    PopupMenu TntPopupMenuButtonConfig;
    PopupMenu TntPopupMenuLanguage;
    ColorDialog ColorDialog1;  // DPI level and profile colours
    OpenDialog TntOpenDialog1;  // profile files
    SaveDialog TntSaveDialog1;
    DeviceLink Link;
    std::unique_ptr<TSkin> MainSkin, ButtonPageSkin, DpiPageSkin;
    // The logic of the two pages, made with their skins.
    std::unique_ptr<ButtonPage> PageButtons;
    std::unique_ptr<DpiPage> PageDpi;
    // The message box; set by the program once it exists.
    TFormHint* FormHint = nullptr;
    // The key-combination and macro manager window; set by the program once it exists.
    TFormSetup* FormSetup = nullptr;
    // The pages, created with the skins.
    std::unique_ptr<GeneralSettings> GeneralPage;        // report rate and pointer settings
    std::unique_ptr<ProfileActions> ProfileFileActions;  // "Save", "Load", "Reset", "Reset All"

    // --- state
    bool AppStarted = false;
    bool ShowOnArrival = true;
    std::filesystem::path SkinsFolder;  // program folder + "skins"
    Icon ConnectedIcon, DisconnectedIcon;
    bool HasConnectedIcon = false, HasDisconnectedIcon = false;
    bool CloseEndsProgram = false;  // closing the window ends the program instead of hiding it
    int SelectedPage = kPageButtons;
    LanguageState Language;
    LowBatteryNotice BatteryNotice;

    void StartWithDesktopClick(MenuItem& item);
    StartWithDesktop startWithDesktop_;
    // The look for a tray host a few seconds after the start (0 once it ran or was cancelled).
    std::uint64_t trayHostCheck_ = 0;
    void PrepareMenus();
    static MenuSkinStyle MainWindowMenuStyle();
    // Screen readers (main_form_access.cpp).
    void PrepareAccessibility();
    std::u16string AccessibleNameOf(const TSkinButton& button) const;
    void CreatePages();
    void ConnectAssignDialog();
    void PrepareFileDialogs();
    void CreateGeneralSettings();
    void PrepareLanguageMenu();
    void OpenShellTarget(const std::u16string& target);
    void FormDestroy();

    ProgramContext& ctx_;
    std::unique_ptr<NamedMarker> semaphore_;
    std::unique_ptr<FindableWindow> appWindow_, mainWindow_;
    bool locked_ = false;
    bool destroyed_ = false;
};

}  // namespace talvaron
