// The input decoder fuzzer's input format, shared with the decoder test that writes
// the fuzzer's seeds from its own tables.
//
// Byte 0 describes the link: bit 0 the kitty keyboard protocol granted, bit 1 replies
// awaited from time 0, bit 2 high bytes as CP437 characters (a BBS client), bits 3-7 the
// round trip in steps of 8 ms. Then chunks, each led
// by a control byte: its low four bits are the chunk's length less one, its high four
// bits the time since the chunk before, in steps the fuzzer chooses.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "input_decoder.h"

namespace fuzz_input {

using console::ansi::Milliseconds;

constexpr std::uint8_t kKittyBit = 1;
constexpr std::uint8_t kAwaitingBit = 2;
constexpr std::uint8_t kCp437Bit = 4;
constexpr unsigned kRoundTripShift = 3;
constexpr Milliseconds kRoundTripUnit = 8;
constexpr unsigned kChunkLengthMask = 0x0F;
constexpr unsigned kStepShift = 4;
constexpr std::size_t kLongestChunk = kChunkLengthMask + 1;

struct Link {
  bool kittyKeyboard = false;
  bool repliesAwaited = false;
  Milliseconds roundTrip = 0;
  bool cp437 = false;
};

struct Chunk {
  std::span<const std::uint8_t> bytes;
  unsigned steps = 0;
};

inline Link LinkOf(std::uint8_t header) {
  return Link{(header & kKittyBit) != 0, (header & kAwaitingBit) != 0,
              static_cast<Milliseconds>(header >> kRoundTripShift) * kRoundTripUnit, (header & kCp437Bit) != 0};
}

// A decoder set up for the link, as the hosts set it up at time 0.
inline console::ansi::InputDecoder DecoderFor(const Link& link) {
  console::ansi::InputDecoder decoder;
  // A CP437 link is a BBS client's, set up as the door sets it up.
  const auto escapeLink = link.cp437 ? console::ansi::EscapeLink::Bbs : console::ansi::EscapeLink::Terminal;
  decoder.SetEscapeDeadline(console::ansi::EscapeDeadlineFor(link.roundTrip, escapeLink));
  decoder.SetKittyKeyboard(link.kittyKeyboard);
  decoder.SetGlyphEncoding(link.cp437 ? console::ansi::GlyphEncoding::Cp437 : console::ansi::GlyphEncoding::Utf8);
  if (link.repliesAwaited) decoder.AwaitReplies(0);
  return decoder;
}

// The chunks after the header byte; a last chunk may be shorter than its control says.
inline std::vector<Chunk> ChunksOf(std::span<const std::uint8_t> input) {
  std::vector<Chunk> chunks;
  std::size_t at = 0;
  while (at < input.size()) {
    const unsigned control = input[at++];
    const std::size_t length = std::min<std::size_t>(1 + (control & kChunkLengthMask), input.size() - at);
    chunks.push_back({input.subspan(at, length), control >> kStepShift});
    at += length;
  }
  return chunks;
}

// The input that feeds `bytes` on `link` in one go: chunks without steps between them.
inline std::vector<std::uint8_t> Encode(const Link& link, std::string_view bytes) {
  std::vector<std::uint8_t> input{static_cast<std::uint8_t>(
      (link.kittyKeyboard ? kKittyBit : 0) | (link.repliesAwaited ? kAwaitingBit : 0) | (link.cp437 ? kCp437Bit : 0) |
      static_cast<unsigned>(link.roundTrip / kRoundTripUnit) << kRoundTripShift)};
  for (std::size_t at = 0; at < bytes.size(); at += kLongestChunk) {
    const std::string_view chunk = bytes.substr(at, kLongestChunk);
    input.push_back(static_cast<std::uint8_t>(chunk.size() - 1));
    input.insert(input.end(), chunk.begin(), chunk.end());
  }
  return input;
}

}  // namespace fuzz_input
