// Turns the bytes a terminal sends into PC keys. A pure object: bytes and the time
// they arrived go in, keys come out; it never reads a clock or a file itself.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "console_host.h"

namespace console::terminal {

using Milliseconds = std::int64_t;

// A lone Esc is told from the start of a sequence by this deadline.
constexpr Milliseconds kEscapeDeadline = 40;

enum class InputKind {
  Key,             // `key` holds the PC key
  BreakRequest,    // the terminal's break key (Ctrl-\, or Ctrl-Break where it is reported)
  KittyFlags,      // reply to the kitty keyboard protocol query; `value` holds the flags
  DeviceAttributes // reply to the primary device attributes query
};

struct InputEvent {
  InputKind kind = InputKind::Key;
  HostKey key{};
  int value = 0;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class KeyDecoder {
 public:
  KeyDecoder();
  // Bytes read from the terminal at time `now`.
  void Feed(std::span<const std::uint8_t> bytes, Milliseconds now);
  // The next complete input, deciding a pending Esc once its deadline has passed.
  std::optional<InputEvent> Next(Milliseconds now);
  // While bytes wait for more: the time by which Next must be called again even if
  // no byte comes. Empty when nothing waits.
  std::optional<Milliseconds> Deadline() const;

 private:
  // The implementation's state goes here.
};

}  // namespace console::terminal
