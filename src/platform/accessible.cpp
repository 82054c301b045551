// The names of the accessible roles, as the in-memory desktop prints them.
#include "platform/accessible.h"

namespace talvaron {

const char* AccessRoleName(AccessRole role) {
    switch (role) {
    case AccessRole::PushButton: return "push button";
    case AccessRole::CheckBox: return "check box";
    case AccessRole::RadioButton: return "radio button";
    case AccessRole::PageTab: return "page tab";
    case AccessRole::Slider: return "slider";
    case AccessRole::SpinBox: return "spin box";
    case AccessRole::ProgressBar: return "progress bar";
    case AccessRole::StaticText: return "static text";
    case AccessRole::List: return "list";
    case AccessRole::Edit: return "edit";
    }
    return "?";
}

}  // namespace talvaron
