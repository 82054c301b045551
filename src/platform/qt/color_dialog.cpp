// The colour dialog on Qt: QColorDialog, run modally over the program's window. The custom colours
// live in Qt's customSlots while the dialog shows and are kept here from one opening to the next.
#include <QColorDialog>

#include "platform/color_dialog.h"
#include "platform/qt/qt_backend.h"

namespace talvaron {

struct ColorDialog::Impl {
    QColorDialog* dialog = nullptr;  // while open
};

namespace {

QColor ToQColor(Color c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }
Color FromQColor(const QColor& c) {
    return MakeColor(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()), static_cast<std::uint8_t>(c.blue()));
}

}  // namespace

ColorDialog::ColorDialog(Desktop& desktop) : desktop_(desktop), impl_(std::make_unique<Impl>()) {
    CustomColors.fill(MakeColor(0xFF, 0xFF, 0xFF));
}

ColorDialog::~ColorDialog() {
    if (impl_->dialog) impl_->dialog->reject();
}

bool ColorDialog::Execute() {
    if (open_) return false;
    const int customSlots = std::min<int>(QColorDialog::customCount(), static_cast<int>(kCustomColorCount));
    for (int i = 0; i < customSlots; ++i) QColorDialog::setCustomColor(i, ToQColor(CustomColors[static_cast<std::size_t>(i)]));
    QColorDialog dialog(ToQColor(Color), DialogParent());
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setWindowModality(Qt::ApplicationModal);
    open_ = true;
    chosen_ = false;
    impl_->dialog = &dialog;
    const bool ok = dialog.exec() == QDialog::Accepted;
    impl_->dialog = nullptr;
    open_ = false;
    ReturnActivation();
    for (int i = 0; i < customSlots; ++i) CustomColors[static_cast<std::size_t>(i)] = FromQColor(QColorDialog::customColor(i));
    if (!ok) return false;
    Color = chosen_ ? choice_ : FromQColor(dialog.selectedColor());
    return true;
}

bool ColorDialog::Choose(talvaron::Color color) {
    if (!open_ || !impl_->dialog) return false;
    chosen_ = true;
    choice_ = color;
    impl_->dialog->setCurrentColor(ToQColor(color));
    impl_->dialog->accept();
    return true;
}

void ColorDialog::Cancel() {
    if (impl_->dialog) impl_->dialog->reject();
}

}  // namespace talvaron
