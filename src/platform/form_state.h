// The state of a form and of a picture control that every backend keeps alike. Each backend's
// Form::Impl and Image::Impl derive from these and add what its system needs; the members that
// only read or set this state are written once, in form_state.cpp.
#pragma once

#include <functional>
#include <vector>

#include "platform/bitmap.h"
#include "platform/form.h"

namespace talvaron {

struct FormState {
    Desktop* desktop = nullptr;
    bool modal = false;
    bool minimized = false;
    int left = 0, top = 0, width = 0, height = 0;
    bool autoSize = false;
    bool visible = true;
    bool doubleBuffered = false;
    int dpi = kBaseDpi;
    bool hasRegion = false;
    std::vector<PixelRect> region;
    int regionDpi = kBaseDpi;
    std::vector<Image*> controls;  // front first
};

struct ImageState {
    Form* parent = nullptr;
    int left = 0, top = 0, width = 0, height = 0;
    bool enabled = true;
    bool visible = true;
    Bitmap picture;
    int pictureDpi = kBaseDpi;
    int paintCount = 0;
};

// Each backend's: the state part of its Impl.
FormState& StateOf(const Form& form);
ImageState& StateOf(const Image& image);

// What every backend's Image constructor does: the control becomes the parent's front control.
void AttachToParent(Image& control, Form& parent);

// The part of Image::UpdatePicture that is the same everywhere. False when the picture's size
// differs from the one shown: the caller shows it whole. Otherwise the paint is counted and the
// changed area, clipped to the picture, is copied into the shown picture; `copied` is that area
// (empty when nothing of it lies inside).
bool UpdateShownPicture(ImageState& image, const Bitmap& picture, const PixelRect& changed, PixelRect& copied);

// The part of Image::SetPicture that is the same everywhere: the picture becomes the one shown and
// the paint is counted. The caller then sizes the control to it (PictureSize).
void ShowPicture(ImageState& image, const Bitmap& picture, int dpi);
// The logical size of the control that shows the picture.
Point PictureSize(const ImageState& image);

// The window is now on a screen of `dpi` (its size is set already): the controls' and then the
// form's OnDpiChanged run. Nothing happens when the dpi stays.
void ChangeDpi(Form& form, int dpi);

// The backend's steps of a modal showing (Form::ShowModal, one loop for every backend). EnterModal
// runs before the form shows and says whether it can (false: ShowModal gives kModalCancel at
// once); `shown` runs once it is in front, `leaving` when the loop has ended, before the form
// hides, and `left` after it has hidden.
struct ModalSteps {
    std::function<void()> shown, leaving, left;
};
bool EnterModal(Form& form, ModalSteps& steps);

// The backend's step of the control setters below: the part of the parent window the control
// covers (its size or its picture's, whichever is larger) is painted again.
void RepaintControlArea(const Image& image);

// Placing a window on its screen. The largest dpi, at most `dpi`, at which a window of `width` by
// `height` logical pixels takes no more than `areaWidth` by `areaHeight` device pixels (the work
// area of its monitor); kMinFitDpi when even that is too large.
inline constexpr int kMinFitDpi = kBaseDpi / 4;
int DpiToFit(int width, int height, int dpi, int areaWidth, int areaHeight);
// The top-left corner (device pixels) that puts a window of `window` wholly inside `area`, moved as
// little as it can be; a window larger than the area lies at the area's top or left edge.
Point PlaceInsideArea(const PixelRect& window, const PixelRect& area);

// Takes the control out of a form's list.
void RemoveControl(std::vector<Image*>& list, const Image* control);
// An auto-sized form takes the size that holds its visible controls.
void UpdateAutoSize(Form& form);

}  // namespace talvaron
