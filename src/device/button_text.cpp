/*
 * Builds the text for a button slot without changing the slot. ButtonText chooses by the
 * function's kind: combinations, single keys and macros are described from the slot itself, and
 * other kinds by their name index. CombinationText takes the modifier words from the switches and
 * asks CombinationKeyOf for the key among the events.
 */
#include "device/button_text.h"

#include "device/function_templates.h"
#include "records/key_numbers.h"

namespace talvaron {

std::uint8_t CombinationKeyOf(const ButtonSlot& slot) {
    const ButtonFunction& f = slot.Function;
    const std::size_t n = f.Count();
    if (n == 0) return kNoKey;
    std::size_t event = 0;
    if (!slot.NoModifier()) {
        std::size_t m = 0;
        for (std::size_t j = 0; j < kModifierSwitchCount; ++j) m += slot.Modifier(j) ? 1 : 0;
        // With two modifiers on, four events are just their presses and releases, so there is no
        // key. With six, the key's press follows the two modifier presses, at event 2.
        if (n == 2 * m) return kNoKey;
        event = m;
    }
    if (event >= n) return kNoKey;
    const std::uint8_t key = f.Events[event];
    return VirtualKeyOf(key).found ? key : kNoKey;
}

std::u16string CombinationText(const ButtonSlot& slot) {
    std::u16string text;
    auto append = [&text](std::u16string_view part) {
        if (!text.empty()) text += u'+';
        text += part;
    };
    if (!slot.NoModifier()) {
        for (std::size_t j = 0; j < ModifierKeys.size(); ++j) {
            if (slot.Modifier(j)) append(ModifierKeys[j].word);
        }
    }
    // A key without a name adds nothing, so the text may be the modifiers alone or empty.
    const std::uint8_t key = CombinationKeyOf(slot);
    if (key != kNoKey) {
        const std::u16string name = KeyNameOf(key);
        if (!name.empty()) append(name);
    }
    return text;
}

std::u16string SingleKeyText(const ButtonSlot& slot) { return KeyNameOf(slot.Function.SingleKey); }

std::u16string MacroText(const ButtonSlot& slot) { return slot.MacroName(); }

std::u16string ButtonText(const ButtonSlot& slot, const FunctionNameLookup& nameOf) {
    switch (slot.Function.Kind()) {
        case kCategoryCombination: return CombinationText(slot);
        case kCategoryKey: return SingleKeyText(slot);
        case kCategoryMacro: return MacroText(slot);
        default: break;
    }
    if (nameOf) return nameOf(slot.Function.NameIndex);
    return std::u16string(EnglishFunctionName(slot.Function.NameIndex));
}

}  // namespace talvaron
