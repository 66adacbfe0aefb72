// Feeds arbitrary bytes to the input decoder on a link and in chunks chosen by the
// input itself (input_decoder_fuzz_input.h). Checks: no crash, every key has a code,
// pending bytes stay bounded, a passed deadline is always decided, and reads split
// inside the Esc deadline decode as one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "input_decoder.h"
#include "input_decoder_fuzz_input.h"

namespace {

using console::ansi::InputDecoder;
using console::ansi::InputEvent;
using console::ansi::InputKind;
using console::ansi::kLocalEscapeDeadline;
using console::ansi::kReplyTimeLimit;
using console::ansi::Milliseconds;

constexpr Milliseconds kStepUnit = 6;  // steps of 0 to 90 ms cross the local deadline
// Steps of at most 15 ms stay inside every Esc deadline.
constexpr Milliseconds kStepInsideDeadline = 1;
static_assert(15 * kStepInsideDeadline < kLocalEscapeDeadline);

// Both device attributes replies carry the round trip, which the split decides.
bool IsAttributesReply(InputKind kind) {
  return kind == InputKind::DeviceAttributes || kind == InputKind::CtermAttributes;
}

void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckEvent(const InputEvent& event) {
  if (event.kind == InputKind::Key) Check(event.key.code != 0 || event.key.scan != 0);
  if (event.kind == InputKind::BreakRequest) Check(console::IsBreakKey(event.key));
  if (event.kind == InputKind::KittyFlags) Check(event.value >= 0);
  if (IsAttributesReply(event.kind)) Check(event.value >= 0);
  if (event.kind == InputKind::CursorPosition) Check(event.position.col >= 0 && event.position.row >= 0);
}

void Drain(InputDecoder& decoder, Milliseconds now, std::vector<InputEvent>& events) {
  while (const auto event = decoder.Next(now)) {
    CheckEvent(*event);
    // The time a reply took depends on how the bytes were split; what it is does not.
    events.push_back(IsAttributesReply(event->kind) ? InputEvent{event->kind} : *event);
  }
  // Whatever waits after Next is due later than now.
  const auto deadline = decoder.Deadline();
  Check(!deadline || *deadline > now);
  Check(decoder.PendingByteCount() <= InputDecoder::kMaxPendingBytes);
}

// As the host does: Next at every deadline until nothing waits for one.
void Settle(InputDecoder& decoder, std::vector<InputEvent>& events) {
  while (const auto deadline = decoder.Deadline()) Drain(decoder, *deadline, events);
}

struct Decoded {
  std::vector<InputEvent> events;
  Milliseconds lastChunkAt = 0;
};

Decoded DecodeInChunks(const fuzz_input::Link& link, std::span<const fuzz_input::Chunk> chunks, Milliseconds stepUnit) {
  InputDecoder decoder = fuzz_input::DecoderFor(link);
  Decoded decoded;
  for (const fuzz_input::Chunk& chunk : chunks) {
    decoded.lastChunkAt += static_cast<Milliseconds>(chunk.steps) * stepUnit;
    decoder.Feed(chunk.bytes, decoded.lastChunkAt);
    Drain(decoder, decoded.lastChunkAt, decoded.events);
  }
  Settle(decoder, decoded.events);
  return decoded;
}

// The same bytes without their control bytes, all in one read.
std::vector<InputEvent> DecodeWhole(const fuzz_input::Link& link, std::span<const fuzz_input::Chunk> chunks) {
  std::vector<std::uint8_t> bytes;
  for (const fuzz_input::Chunk& chunk : chunks) bytes.insert(bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
  InputDecoder decoder = fuzz_input::DecoderFor(link);
  std::vector<InputEvent> events;
  decoder.Feed(bytes, 0);
  Drain(decoder, 0, events);
  Settle(decoder, events);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const fuzz_input::Link link = fuzz_input::LinkOf(data[0]);
  const std::vector<fuzz_input::Chunk> chunks = fuzz_input::ChunksOf({data + 1, size - 1});
  DecodeInChunks(link, chunks, kStepUnit);
  // Split inside the Esc deadline, and while the awaiting of replies has not run out:
  // the split must not matter.
  const Decoded split = DecodeInChunks(link, chunks, kStepInsideDeadline);
  if (split.lastChunkAt < kReplyTimeLimit) Check(split.events == DecodeWhole(link, chunks));
  return 0;
}
