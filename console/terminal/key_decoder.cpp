#include "key_decoder.h"

namespace console::terminal {

// Placeholder until the decoder lands: every byte is an ordinary key.
KeyDecoder::KeyDecoder() = default;
void KeyDecoder::Feed(std::span<const std::uint8_t>, Milliseconds) {}
std::optional<InputEvent> KeyDecoder::Next(Milliseconds) { return std::nullopt; }
std::optional<Milliseconds> KeyDecoder::Deadline() const { return std::nullopt; }

}  // namespace console::terminal
