// Feeds arbitrary bytes to the key decoder in chunks chosen by the input itself.
// Checks: no crash, every key has a code, pending bytes stay bounded, a passed
// deadline is always decided, and reads split inside the deadline decode as one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "key_decoder.h"

namespace {

using console::terminal::InputEvent;
using console::terminal::InputKind;
using console::terminal::kEscapeDeadline;
using console::terminal::KeyDecoder;
using console::terminal::Milliseconds;

constexpr unsigned kChunkLengthMask = 0x0F;
constexpr unsigned kStepShift = 4;
constexpr Milliseconds kStepUnit = 6;  // steps of 0 to 90 ms cross the deadline

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckEvent(const InputEvent& event) {
  if (event.kind == InputKind::Key) Check(event.key.code != 0 || event.key.scan != 0);
  if (event.kind == InputKind::BreakRequest) Check(console::IsBreakKey(event.key));
  if (event.kind == InputKind::KittyFlags) Check(event.value >= 0);
}

void Drain(KeyDecoder& decoder, Milliseconds now, std::vector<InputEvent>& events) {
  while (const auto event = decoder.Next(now)) {
    CheckEvent(*event);
    events.push_back(*event);
  }
  // Whatever waits after Next is due later than now.
  const auto deadline = decoder.Deadline();
  Check(!deadline || *deadline > now);
  Check(decoder.PendingByteCount() <= KeyDecoder::kMaxPendingBytes);
}

// Each chunk is led by a control byte: its low bits give the chunk's length, its
// high bits the time since the chunk before, scaled by `stepUnit`.
std::vector<InputEvent> DecodeInChunks(std::span<const std::uint8_t> input, Milliseconds stepUnit) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  Milliseconds now = 0;
  std::size_t at = 0;
  while (at < input.size()) {
    const unsigned control = input[at++];
    const std::size_t length = std::min<std::size_t>(1 + (control & kChunkLengthMask), input.size() - at);
    now += static_cast<Milliseconds>(control >> kStepShift) * stepUnit;
    decoder.Feed(input.subspan(at, length), now);
    at += length;
    Drain(decoder, now, events);
  }
  Drain(decoder, now + kEscapeDeadline, events);
  Check(!decoder.Deadline());
  return events;
}

// The same bytes without their control bytes, all in one read.
std::vector<InputEvent> DecodeWhole(std::span<const std::uint8_t> input) {
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
  while (at < input.size()) {
    const unsigned control = input[at++];
    const std::size_t length = std::min<std::size_t>(1 + (control & kChunkLengthMask), input.size() - at);
    bytes.insert(bytes.end(), input.begin() + static_cast<std::ptrdiff_t>(at),
                 input.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  }
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(bytes, 0);
  Drain(decoder, kEscapeDeadline, events);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  DecodeInChunks(input, kStepUnit);
  // Steps of at most 15 ms never pass the deadline: the split must not matter.
  Check(DecodeInChunks(input, 1) == DecodeWhole(input));
  return 0;
}
