// The program's windows to assistive technology on Windows (MSAA): a form's window answers
// WM_GETOBJECT for its client area with an IAccessible whose simple children (ids 1..n) are the
// controls the form draws itself, as the form's owner tells them (Form::Accessible).
#include <windows.h>
#include <oleacc.h>

#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/win32/win32_window.h"

// The interface is named by __uuidof(IAccessible), the header's own constant, never by
// IID_IAccessible: mingw-w64's oleacc import library has that name as an import of oleacc.dll
// without the DATA mark, so when it is linked before uuid the name resolves to a jump thunk and
// the "IID" read from it is the thunk's code bytes. The object then refused every QueryInterface
// for IAccessible and LresultFromObject marshalled an unknown interface (E_NOINTERFACE to every
// reader).
namespace talvaron {

namespace {

LONG RoleOf(AccessRole role) {
    switch (role) {
    case AccessRole::PushButton: return ROLE_SYSTEM_PUSHBUTTON;
    case AccessRole::CheckBox: return ROLE_SYSTEM_CHECKBUTTON;
    case AccessRole::RadioButton: return ROLE_SYSTEM_RADIOBUTTON;
    case AccessRole::PageTab: return ROLE_SYSTEM_PAGETAB;
    case AccessRole::Slider: return ROLE_SYSTEM_SLIDER;
    case AccessRole::SpinBox: return ROLE_SYSTEM_SPINBUTTON;
    case AccessRole::ProgressBar: return ROLE_SYSTEM_PROGRESSBAR;
    case AccessRole::StaticText: return ROLE_SYSTEM_STATICTEXT;
    case AccessRole::List: return ROLE_SYSTEM_LIST;
    case AccessRole::Edit: return ROLE_SYSTEM_TEXT;
    }
    return ROLE_SYSTEM_CLIENT;
}

BSTR ToBstr(const std::u16string& s) {
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(s.data()), static_cast<UINT>(s.size()));
}

// The client area of one form's window. It holds the window, not the form: every call looks the
// form up again, so a reader that keeps the object after the window went gets an error, not a
// dangling form.
class FormAccessible final : public IAccessible {
public:
    explicit FormAccessible(HWND window) : window_(window) {}

    // --- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // --- IDispatch (readers use the IAccessible methods themselves)
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        if (n) *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

    // --- IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
        if (!parent) return E_POINTER;
        *parent = nullptr;
        return AccessibleObjectFromWindow(window_, static_cast<DWORD>(OBJID_WINDOW), IID_IDispatch,
                                          reinterpret_cast<void**>(parent));
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override {
        if (!count) return E_POINTER;
        Form* form = FormOf(window_);
        if (!form) return RPC_E_DISCONNECTED;
        *count = static_cast<long>(Items(*form).size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
        if (!child) return E_POINTER;
        *child = nullptr;
        return S_FALSE;  // the controls are simple elements of this object
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        return WithItem(child, name, [](const Form& form, const AccessibleItem* item, BSTR* out) {
            *out = ToBstr(item ? item->name : form.Caption);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        return WithItem(child, value, [](const Form&, const AccessibleItem* item, BSTR* out) {
            if (!item || (!item->hasValue && item->valueText.empty())) return S_FALSE;
            std::u16string text = item->valueText;
            if (text.empty())
                for (char c : std::to_string(item->value)) text += static_cast<char16_t>(c);
            *out = ToBstr(text);
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR* out) override {
        if (out) *out = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        return WithItem(child, role, [](const Form&, const AccessibleItem* item, VARIANT* out) {
            out->vt = VT_I4;
            out->lVal = item ? RoleOf(item->role) : ROLE_SYSTEM_CLIENT;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return WithItem(child, state, [](const Form&, const AccessibleItem* item, VARIANT* out) {
            out->vt = VT_I4;
            out->lVal = 0;
            if (!item) return S_OK;
            if (item->checked) out->lVal |= STATE_SYSTEM_CHECKED;
            if (item->disabled) out->lVal |= STATE_SYSTEM_UNAVAILABLE;
            if (item->focused) out->lVal |= STATE_SYSTEM_FOCUSED;
            if (item->pressed) out->lVal |= STATE_SYSTEM_PRESSED;
            if (item->hasDefaultAction || item->hasValue) out->lVal |= STATE_SYSTEM_FOCUSABLE;
            if (item->role == AccessRole::StaticText) out->lVal |= STATE_SYSTEM_READONLY;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* out) override {
        if (out) *out = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override {
        if (file) *file = nullptr;
        if (topic) *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* out) override {
        if (out) *out = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
        if (!focus) return E_POINTER;
        Form* form = FormOf(window_);
        if (!form) return RPC_E_DISCONNECTED;
        VariantInit(focus);
        const std::vector<AccessibleItem> items = Items(*form);
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].focused) {
                focus->vt = VT_I4;
                focus->lVal = static_cast<LONG>(i + 1);
            }
        return focus->vt == VT_EMPTY ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        if (selection) VariantInit(selection);
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return WithItem(child, action, [](const Form&, const AccessibleItem* item, BSTR* out) {
            if (!item || !item->hasDefaultAction) return S_FALSE;
            *out = SysAllocString(L"Press");
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
        if (!x || !y || !w || !h) return E_POINTER;
        Form* form = FormOf(window_);
        if (!form) return RPC_E_DISCONNECTED;
        const int dpi = form->Dpi();
        RECT r{};
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF) {
            GetClientRect(window_, &r);
        } else {
            const AccessibleItem* item = nullptr;
            const std::vector<AccessibleItem> items = Items(*form);
            if (child.vt != VT_I4 || child.lVal < 1 || static_cast<std::size_t>(child.lVal) > items.size()) return E_INVALIDARG;
            item = &items[static_cast<std::size_t>(child.lVal - 1)];
            r = {ToDevice(item->rect.left, dpi), ToDevice(item->rect.top, dpi), ToDevice(item->rect.right, dpi),
                 ToDevice(item->rect.bottom, dpi)};
        }
        POINT at{r.left, r.top};
        ClientToScreen(window_, &at);
        *x = at.x;
        *y = at.y;
        *w = r.right - r.left;
        *h = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long, VARIANT, VARIANT* end) override {
        if (end) VariantInit(end);
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override {
        if (!hit) return E_POINTER;
        VariantInit(hit);
        Form* form = FormOf(window_);
        if (!form) return RPC_E_DISCONNECTED;
        POINT p{x, y};
        ScreenToClient(window_, &p);
        const int dpi = form->Dpi();
        const Point logical{LogicalPixelOf(p.x, dpi), LogicalPixelOf(p.y, dpi)};
        const std::vector<AccessibleItem> items = Items(*form);
        hit->vt = VT_I4;
        hit->lVal = CHILDID_SELF;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const PixelRect& r = items[i].rect;
            if (logical.x >= r.left && logical.x < r.right && logical.y >= r.top && logical.y < r.bottom)
                hit->lVal = static_cast<LONG>(i + 1);
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        Form* form = FormOf(window_);
        if (!form) return RPC_E_DISCONNECTED;
        const std::vector<AccessibleItem> items = Items(*form);
        if (child.vt != VT_I4 || child.lVal < 1 || static_cast<std::size_t>(child.lVal) > items.size()) return E_INVALIDARG;
        const std::size_t index = static_cast<std::size_t>(child.lVal - 1);
        if (!items[index].hasDefaultAction) return DISP_E_MEMBERNOTFOUND;
        // As the program's work: the press may open a modal window, which must not run inside
        // the reader's call.
        HWND window = window_;
        form->GetDesktop().App().Post([window, index] {
            if (Form* f = FormOf(window); f && f->Accessible.DoDefaultAction) f->Accessible.DoDefaultAction(index);
        });
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    static std::vector<AccessibleItem> Items(const Form& form) {
        return form.Accessible.Items ? form.Accessible.Items() : std::vector<AccessibleItem>{};
    }
    // Runs `fn` with the form and the child's item (null for the object itself).
    template <typename Out, typename Fn>
    HRESULT WithItem(VARIANT child, Out* out, Fn fn) {
        if (!out) return E_POINTER;
        Form* form = FormOf(window_);
        if (!form) return RPC_E_DISCONNECTED;
        if (child.vt != VT_I4) return E_INVALIDARG;
        if (child.lVal == CHILDID_SELF) return fn(*form, nullptr, out);
        const std::vector<AccessibleItem> items = Items(*form);
        if (child.lVal < 1 || static_cast<std::size_t>(child.lVal) > items.size()) return E_INVALIDARG;
        return fn(*form, &items[static_cast<std::size_t>(child.lVal - 1)], out);
    }

    LONG refs_ = 1;
    HWND window_;
};

}  // namespace

bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    if (static_cast<LONG>(lParam) != static_cast<LONG>(OBJID_CLIENT)) return false;
    Form* form = FormOf(window);
    if (!form || !form->Accessible.Items) return false;
    auto* object = new FormAccessible(window);
    result = LresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return true;
}

void TellAccessibility(HWND window, AccessibleWindow::Change change, std::size_t index) {
    if (!window) return;
    const LONG child = static_cast<LONG>(index + 1);
    switch (change) {
    case AccessibleWindow::Change::Focus: NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, child); break;
    case AccessibleWindow::Change::Value: NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, window, OBJID_CLIENT, child); break;
    case AccessibleWindow::Change::Checked:
    case AccessibleWindow::Change::Disabled:
    case AccessibleWindow::Change::Pressed: NotifyWinEvent(EVENT_OBJECT_STATECHANGE, window, OBJID_CLIENT, child); break;
    case AccessibleWindow::Change::Name: NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, child); break;
    case AccessibleWindow::Change::Names: NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, window, OBJID_CLIENT, CHILDID_SELF); break;
    case AccessibleWindow::Change::Items: NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF); break;
    }
}

}  // namespace talvaron
