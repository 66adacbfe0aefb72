/*
 * Turns a page key event into a key, a break request or nothing, reading the typed character only
 * when the decision from position, modifiers and num lock leaves it to the text.
 */
#include "browser_keys.h"

#include "cp437.h"
#include "key_positions.h"

namespace console::browser {

namespace {

constexpr vga::HidUsage kNoUsage = 0;

KeyOutcome ByCharacter(char32_t character) {
  const std::optional<std::uint8_t> code = UnicodeToCp437(character);
  // A character with no CP437 code gives the default outcome, Nothing.
  if (!code) return {};
  return {KeyOutcome::Kind::Key, PcKey{*code, 0}};
}

}  // namespace

KeyOutcome TranslatePageKey(const PageKey& pageKey) {
  // A code name without a usage goes on as 0, so DecideKey still rules on it.
  const vga::HidUsage usage = vga::UsageForCode(pageKey.code).value_or(kNoUsage);
  const vga::KeyDecision decision = vga::DecideKey(usage, pageKey.modifiers, pageKey.numLock);
  switch (decision.kind) {
    case vga::KeyDecision::Kind::Break: return {KeyOutcome::Kind::Break};
    case vga::KeyDecision::Kind::Key: return {KeyOutcome::Kind::Key, decision.key};
    case vga::KeyDecision::Kind::NoPcKey: return {};
    case vga::KeyDecision::Kind::ByText: return ByCharacter(pageKey.character);
  }
  return {};
}

}  // namespace console::browser
