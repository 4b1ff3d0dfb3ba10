#include "platform/ui/input_field.h"

#include <SDL.h>

#include <cmath>

#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/world.h"

namespace platform {

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are not one.
size_t SequenceLength(std::string_view s, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    size_t n = 0;
    uint32_t cp = 0;
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    if (overlong || surrogate || cp > 0x10FFFF) return 0;
    return n;
}

size_t CountCharacters(std::string_view s) {
    size_t count = 0;
    for (unsigned char c : s) count += (c & 0xC0) != 0x80;
    return count;
}

// Appends the well-formed characters of `typed` to `text` while the limit allows; control
// characters (a one-line box) and broken bytes are left out. False when bytes were broken.
bool AppendCharacters(std::string& text, std::string_view typed, int limit) {
    size_t count = CountCharacters(text);
    bool clean = true;
    for (size_t i = 0; i < typed.size();) {
        const size_t n = SequenceLength(typed, i);
        if (n == 0) {
            clean = false;
            ++i;
            continue;
        }
        const auto first = static_cast<unsigned char>(typed[i]);
        const bool control = n == 1 && (first < 0x20 || first == 0x7F);
        if (!control) {
            if (limit > 0 && count >= static_cast<size_t>(limit)) break;
            text.append(typed.substr(i, n));
            ++count;
        }
        i += n;
    }
    return clean;
}

}  // namespace

void InputField::SetText(std::string text) {
    std::string kept;
    if (!AppendCharacters(kept, text, characterLimit))
        Log::Warning("InputField " + Object().Name() + ": broken UTF-8 left out of the text");
    m_Text = std::move(kept);
    Refresh();
}

bool InputField::CaretVisible() const {
    if (!m_Focused) return false;
    if (caretBlinkSeconds <= 0) return true;
    const double since = GetWorld().Time().Time() - m_BlinkStart;
    return std::fmod(since, 2.0 * caretBlinkSeconds) < caretBlinkSeconds;
}

void InputField::OnSelect() {
    Focus();
}

void InputField::OnPressed(const PointerEvent&) {
    // Still selected from a press while it was not interactable.
    Focus();
}

void InputField::Focus() {
    if (!IsInteractable() || m_Focused) return;
    m_Focused = true;
    m_BlinkStart = GetWorld().Time().Time();
    // Brings up the on-screen keyboard on phones.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
    Refresh();
}

void InputField::OnDeselect() {
    EndEdit();
}

void InputField::OnSubmit() {
    EndEdit();
}

void InputField::OnDisable() {
    // A field going away (or the whole world at quit) tells no one: its listeners may be gone.
    EndEdit(!Object().IsDestroying());
}

void InputField::EndEdit(bool notify) {
    if (!m_Focused) return;
    m_Focused = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
    Refresh();
    if (notify) onEndEdit.Invoke(m_Text);
}

void InputField::OnTextInput(std::string_view text) {
    if (!m_Focused || text.empty()) return;
    const std::string before = m_Text;
    if (!AppendCharacters(m_Text, text, characterLimit))
        Log::Warning("InputField " + Object().Name() + ": broken UTF-8 typed, left out");
    if (m_Text != before) Changed();
}

void InputField::OnBackspace() {
    if (!m_Focused || m_Text.empty()) return;
    // Back over the continuation bytes to the start of the last character.
    size_t end = m_Text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(m_Text[end]) & 0xC0) == 0x80) --end;
    m_Text.erase(end);
    Changed();
}

void InputField::Changed() {
    // The caret stays on while typing.
    m_BlinkStart = GetWorld().Time().Time();
    Refresh();
    onValueChanged.Invoke(m_Text);
}

void InputField::OnLateUpdate() {
    Refresh();
}

void InputField::Refresh() {
    if (TextLabel* label = textComponent.Get()) {
        if (label->Text() != m_Text) label->SetText(m_Text);
        label->SetCaret(CaretVisible(), caretColor);
    }
    if (Graphic* hint = placeholder.Get()) {
        GameObject& o = hint->Object();
        if (&o != &Object() && o.ActiveSelf() != m_Text.empty()) o.SetActive(m_Text.empty());
    }
}

}  // namespace platform
