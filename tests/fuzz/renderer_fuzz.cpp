// Drives the renderer with pages and changes chosen by the input, and checks every
// frame on libvterm: the emulated screen must equal the page, with the cursor. The
// choices take the input's bytes while they last, then a generator seeded by the input,
// so that every input is a run of whole steps.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <string>

#include "page_changes.h"
#include "profile_fields.h"
#include "renderer_oracle.h"

namespace {

constexpr unsigned kByteValues = 256;
constexpr int kSteps = 12;
constexpr unsigned kDisturbOneIn = 16;

class InputChoices {
 public:
  explicit InputChoices(std::span<const std::uint8_t> input) : input_(input) {
    std::mt19937::result_type seed = 0;
    for (const std::uint8_t byte : input) seed = seed * 31 + byte;
    random_.seed(seed);
  }
  // One byte for a choice among up to 256, two for more.
  unsigned Choose(unsigned count) {
    unsigned value = NextByte();
    if (count > kByteValues) value = value * kByteValues + NextByte();
    return value % count;
  }

 private:
  unsigned NextByte() { return at_ < input_.size() ? input_[at_++] : static_cast<unsigned>(random_() % kByteValues); }
  std::span<const std::uint8_t> input_;
  std::size_t at_ = 0;
  std::mt19937 random_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputChoices choices(std::span<const std::uint8_t>(data, size));
  const oracle::Choose choose = [&choices](unsigned count) { return choices.Choose(count); };
  const console::ansi::TerminalProfile profile = oracle::RandomProfile(choose);
  oracle::PageChanges changes(choose);
  oracle::RendererOracle terminal(profile);
  console::ScreenImage page = changes.RandomPage();
  for (int step = 0; step < kSteps; ++step) {
    const std::string differences = terminal.Show(page, changes.RandomCursor());
    if (!differences.empty()) {
      std::fprintf(stderr, "%s\n%s\nthe frame: %s\n", differences.c_str(), oracle::Describe(profile).c_str(),
                   oracle::Printable(terminal.LastFrame()).c_str());
      std::abort();
    }
    page = changes.Changed(page);
    if (choices.Choose(kDisturbOneIn) == 0) terminal.Disturb(changes.RandomCursor());
  }
  return 0;
}
