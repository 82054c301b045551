// The system's colour dialog: it opens showing Color, the user picks a colour (and may define up to
// 16 custom colours, which the dialog keeps from one opening to the next), and Execute hands the
// choice back in Color. Execute is modal: it runs a nested message loop until the user has answered,
// and the program's windows take no mouse input meanwhile.
#pragma once

#include <array>
#include <memory>

#include "platform/bitmap.h"

namespace talvaron {

class Desktop;

inline constexpr std::size_t kCustomColorCount = 16;

class ColorDialog {
public:
    explicit ColorDialog(Desktop& desktop);
    ~ColorDialog();
    ColorDialog(const ColorDialog&) = delete;
    ColorDialog& operator=(const ColorDialog&) = delete;

    // The colour shown when the dialog opens, and the user's choice after Execute returned true.
    // Screen colour: red in the low byte.
    talvaron::Color Color = 0;
    // The custom colour slots (white until the user defines them).
    std::array<talvaron::Color, kCustomColorCount> CustomColors;

    // Shows the dialog; true when the user chose a colour (now in Color), false when the dialog
    // was cancelled or closed, or the program is ending. Color is unchanged unless the result is
    // true. A dialog that is already open returns false at once.
    bool Execute();
    bool IsOpen() const { return open_; }
    Desktop& GetDesktop() const { return desktop_; }

    // --- what the user does (the in-memory desktop): choose a colour, which closes the dialog
    // with OK, or cancel it. Both do nothing (Choose returns false) unless the dialog is open.
    bool Choose(talvaron::Color color);
    void Cancel();

    struct Impl;

private:
    Desktop& desktop_;
    bool open_ = false;
    bool chosen_ = false;
    talvaron::Color choice_ = 0;
    std::unique_ptr<Impl> impl_;
};

}  // namespace talvaron
