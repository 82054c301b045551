// The members of forms and picture controls that only read or set the state every backend keeps.
#include "platform/form_state.h"

#include "platform/application.h"

#include <algorithm>
#include <cstring>

namespace talvaron {

void RemoveControl(std::vector<Image*>& list, const Image* control) {
    // The other controls keep their front-to-back order, and a control that is not in the list
    // changes nothing. The control's own parent pointer is left as it was.
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

void AttachToParent(Image& control, Form& parent) {
    StateOf(control).parent = &parent;
    std::vector<Image*>& controls = StateOf(parent).controls;
    // The list is front first, so inserting at the beginning puts the new control above its
    // siblings for ControlAtPos.
    controls.insert(controls.begin(), &control);
}

void UpdateAutoSize(Form& form) {
    const FormState& f = StateOf(form);
    if (!f.autoSize) return;
    // The size is measured from the client origin, not from the leftmost control: one at 10 with
    // width 50 gives 60. With no visible control the form becomes 0 by 0.
    int w = 0, h = 0;
    for (Image* c : f.controls) {
        if (!c->Visible()) continue;
        w = std::max(w, c->Left() + c->Width());
        h = std::max(h, c->Top() + c->Height());
    }
    form.SetBounds(f.left, f.top, w, h);
}

bool UpdateShownPicture(ImageState& image, const Bitmap& picture, const PixelRect& changed, PixelRect& copied) {
    Bitmap& shown = image.picture;
    // Equal dimensions and buffer sizes are what let the row copies below use the same offsets in
    // both pictures. A refusal comes before the paint is counted, so showing the picture whole
    // counts it only once.
    if (shown.width != picture.width || shown.height != picture.height || shown.pixels.size() != picture.pixels.size())
        return false;
    ++image.paintCount;
    // Clamping both edges turns an area wholly outside into an empty one: in a picture 100 wide,
    // 120 to 150 becomes 100 to 100, while -5 to 20 becomes 0 to 20.
    copied = {std::clamp(changed.left, 0, picture.width), std::clamp(changed.top, 0, picture.height),
              std::clamp(changed.right, 0, picture.width), std::clamp(changed.bottom, 0, picture.height)};
    if (copied.left >= copied.right || copied.top >= copied.bottom) {
        copied = {};
        return true;
    }
    // Pixels take three bytes, so columns 10 to 14 copy 12 bytes from byte offset 30 of each row.
    const std::size_t bytes = static_cast<std::size_t>(copied.right - copied.left) * 3;
    for (int y = copied.top; y < copied.bottom; ++y)
        std::memcpy(shown.Row(y) + copied.left * 3, picture.Row(y) + copied.left * 3, bytes);
    return true;
}

void ChangeDpi(Form& form, int dpi) {
    FormState& f = StateOf(form);
    if (dpi <= 0 || dpi == f.dpi) return;
    // The new dpi is stored before any handler runs, because handlers make their pictures for what
    // Dpi() returns.
    f.dpi = dpi;
    // A handler may hide or remove controls: work on a copy of the list.
    const std::vector<Image*> controls = f.controls;
    for (Image* c : controls)
        if (c->OnDpiChanged) c->OnDpiChanged();
    if (form.OnDpiChanged) form.OnDpiChanged();
}

Point PictureSize(const ImageState& image) {
    return {LogicalLength(image.picture.width, image.pictureDpi), LogicalLength(image.picture.height, image.pictureDpi)};
}

void ShowPicture(ImageState& image, const Bitmap& picture, int dpi) {
    // A dpi of zero or less counts as kBaseDpi, so PictureSize has a positive dpi to convert with.
    image.pictureDpi = dpi > 0 ? dpi : kBaseDpi;
    Bitmap& shown = image.picture;
    if (shown.width == picture.width && shown.height == picture.height && shown.pixels.size() == picture.pixels.size()) {
        // A skin hands its whole window over after every small change (a battery report each
        // second): memcpy, because the sanitizers' memmove, which the vector's copy uses, copies
        // byte by byte and took most of a long run's time.
        if (!picture.pixels.empty()) std::memcpy(shown.pixels.data(), picture.pixels.data(), picture.pixels.size());
    } else {
        shown = picture;
    }
    ++image.paintCount;
}

// ---- Form

Desktop& Form::GetDesktop() const { return *StateOf(*this).desktop; }
int Form::Left() const { return StateOf(*this).left; }
int Form::Top() const { return StateOf(*this).top; }
int Form::Width() const { return StateOf(*this).width; }
int Form::Height() const { return StateOf(*this).height; }
bool Form::Visible() const { return StateOf(*this).visible; }
bool Form::IsModal() const { return StateOf(*this).modal; }
bool Form::DoubleBuffered() const { return StateOf(*this).doubleBuffered; }
void Form::SetDoubleBuffered(bool on) { StateOf(*this).doubleBuffered = on; }
int Form::Dpi() const { return StateOf(*this).dpi; }
bool Form::HasRegion() const { return StateOf(*this).hasRegion; }
int Form::RegionDpi() const { return StateOf(*this).regionDpi; }
const std::vector<PixelRect>& Form::Region() const { return StateOf(*this).region; }
const std::vector<Image*>& Form::Controls() const { return StateOf(*this).controls; }

void Form::SetAutoSize(bool on) {
    // Turning it on resizes the form at once; turning it off leaves the form at its current size.
    StateOf(*this).autoSize = on;
    UpdateAutoSize(*this);
}

void Form::Close() {
    bool allow = true;
    if (OnClose) OnClose(allow);
    if (!allow) return;
    Hide();
    // A result that OnClose has already set, such as kModalOk, is kept. Otherwise cancel is
    // stored, and the non-zero value ends the loop in ShowModal.
    if (StateOf(*this).modal && ModalResult == 0) ModalResult = kModalCancel;
}

int Form::ShowModal() {
    FormState& s = StateOf(*this);
    if (!s.desktop) return kModalCancel;
    Application& app = s.desktop->App();
    ModalSteps steps;
    if (!EnterModal(*this, steps)) return kModalCancel;
    // A result left from an earlier showing would end the loop before its first message. It is
    // cleared only after EnterModal agrees, so a refused showing leaves the old value alone.
    ModalResult = 0;
    s.modal = true;
    Show();
    BringToFront();
    if (steps.shown) steps.shown();
    // The conditions are checked again after each message, since a handler may set ModalResult,
    // hide the form or end the program. Show() has to come first because a form that is not
    // visible would leave at once.
    while (ModalResult == 0 && s.visible && !app.Terminated()) {
        if (!app.HandleMessage()) break;
    }
    if (steps.leaving) steps.leaving();
    // The flag is cleared before Hide(), so IsModal() is already false while the form hides and
    // when `left` runs.
    s.modal = false;
    Hide();
    if (steps.left) steps.left();
    // This covers the exits that set no result: the form was hidden directly, the program ended or
    // HandleMessage returned false.
    if (ModalResult == 0) ModalResult = kModalCancel;
    return ModalResult;
}

// ---- Image

Form& Image::Parent() const { return *StateOf(*this).parent; }
int Image::Left() const { return StateOf(*this).left; }
int Image::Top() const { return StateOf(*this).top; }
int Image::Width() const { return StateOf(*this).width; }
int Image::Height() const { return StateOf(*this).height; }
bool Image::Enabled() const { return StateOf(*this).enabled; }
void Image::SetEnabled(bool on) { StateOf(*this).enabled = on; }

// The place, size and visibility of a control: what it covered and what it covers now are
// painted again, and an auto-sized parent follows.
void Image::SetPosition(int left, int top) {
    ImageState& s = StateOf(*this);
    if (left == s.left && top == s.top) return;
    // RepaintControlArea works from the control's current state, so it runs once for the old place
    // and again after the move for the new one.
    RepaintControlArea(*this);
    s.left = left;
    s.top = top;
    RepaintControlArea(*this);
    if (s.parent) UpdateAutoSize(*s.parent);
}

void Image::SetSize(int width, int height) {
    ImageState& s = StateOf(*this);
    // Unlike SetPosition, there is no early return for an unchanged size: the area is repainted
    // and an auto-sized parent is measured again each time.
    RepaintControlArea(*this);
    s.width = std::max(0, width);
    s.height = std::max(0, height);
    RepaintControlArea(*this);
    if (s.parent) UpdateAutoSize(*s.parent);
}

void Image::SetVisible(bool on) {
    ImageState& s = StateOf(*this);
    if (s.visible == on) return;
    s.visible = on;
    // One repaint is enough here, as the area stays the same whether the control appears or
    // disappears. The parent is then measured again because UpdateAutoSize ignores hidden
    // controls.
    RepaintControlArea(*this);
    if (s.parent) UpdateAutoSize(*s.parent);
}
bool Image::Visible() const { return StateOf(*this).visible; }
const Bitmap& Image::Picture() const { return StateOf(*this).picture; }
int Image::PictureDpi() const { return StateOf(*this).pictureDpi; }
int Image::PaintCount() const { return StateOf(*this).paintCount; }

}  // namespace talvaron
