/*
 * Decides for each key press whether the window, the key's place or the text that may follow it
 * supplies the outcome. OnKeyDown leaves its verdict in dropText_ and OnText acts on it, so events
 * must be handed over in SDL's order, a key before its text.
 */
#include "window_keys.h"

#include <string_view>

#include "cp437.h"
#include "key_positions.h"
#include "pc_keyboard.h"

namespace console::window {

namespace {

// Right Alt is Alt, unless the layout makes it AltGr, which types characters.
Modifiers ModifiersOf(Uint16 mod) {
  Modifiers modifiers = 0;
  if (mod & KMOD_SHIFT) modifiers |= kShift;
  if (mod & KMOD_CTRL) modifiers |= kCtrl;
  if ((mod & KMOD_LALT) || ((mod & KMOD_RALT) && !(mod & KMOD_MODE))) modifiers |= kAlt;
  return modifiers;
}

WindowCommand CommandOf(const SDL_Keysym& key, Modifiers modifiers) {
  const bool enter = key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
  if (!enter || !(modifiers & kAlt)) return WindowCommand::None;
  return (modifiers & kCtrl) ? WindowCommand::Scaling : WindowCommand::FullScreen;
}

}  // namespace

KeyOutcome WindowKeys::OnKeyDown(const SDL_KeyboardEvent& event) {
  const Modifiers modifiers = ModifiersOf(event.keysym.mod);
  KeyOutcome outcome;
  outcome.command = CommandOf(event.keysym, modifiers);
  if (outcome.command != WindowCommand::None) {
    // Text brought by the window's own key would otherwise reach the program as typed.
    dropText_ = true;
    return outcome;
  }
  const bool numLock = (event.keysym.mod & KMOD_NUM) != 0;
  const vga::KeyDecision decision =
      vga::DecideKey(static_cast<vga::HidUsage>(event.keysym.scancode), modifiers, numLock);
  // Set anew at each key press, so a mark left by a key that brought no text can't swallow the
  // next key's character.
  dropText_ = decision.kind != vga::KeyDecision::Kind::ByText;
  if (decision.kind == vga::KeyDecision::Kind::Key) outcome.keys.push_back(decision.key);
  outcome.breakRequest = decision.kind == vga::KeyDecision::Kind::Break;
  return outcome;
}

KeyOutcome WindowKeys::OnText(const SDL_TextInputEvent& event) {
  KeyOutcome outcome;
  if (dropText_) {
    // One mark drops one text event; a later one without a key press between them is kept.
    dropText_ = false;
    return outcome;
  }
  std::string_view text(event.text);
  while (!text.empty()) {
    // A character without a CP437 code is skipped, and the rest of the text still counts.
    if (const std::optional<std::uint8_t> code = UnicodeToCp437(TakeUtf8Character(text)))
      outcome.keys.push_back({*code, 0});
  }
  return outcome;
}

}  // namespace console::window
