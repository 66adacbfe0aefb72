// The cost of scaling the picture, as the window pays it: CPU time to draw the whole
// picture at each size (a new window, widescroll's step) and one cell's area (a typed
// character, the cursor's blink), on this machine's one core.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

#include "picture_scale.h"
#include "text_mode.h"

namespace {

using console::vga::kFrameHeight;
using console::vga::kFrameWidth;

constexpr console::vga::PixelFormat kArgb{16, 8, 0, 0xFF000000u};
constexpr int kRounds = 50;

struct Size {
  int width, height;
  const char* what;
};

const Size kSizes[] = {
    {720, 400, "1x, whole"},
    {1440, 800, "2x, whole"},
    {1133, 849, "4:3 in a 1500 x 850 window"},
    {1440, 1080, "4:3 on 1920 x 1080"},
    {1920, 1067, "1920 x 1080, fitted"},
    {1080, 600, "phone, 360 px at 3 device pixels"},
};

double CpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// The median CPU time of drawing that area, in microseconds.
double Median(const console::vga::PictureScale& scale, const std::vector<std::uint8_t>& frame,
              const console::vga::ScaledArea& area, std::vector<std::uint32_t>& out) {
  std::vector<double> times;
  for (int round = 0; round < kRounds; ++round) {
    const double start = CpuMicroseconds();
    scale.Draw(console::vga::ConstFrameView(frame.data(), frame.size()), area, kArgb, out.data(), scale.Width());
    times.push_back(CpuMicroseconds() - start);
  }
  std::nth_element(times.begin(), times.begin() + kRounds / 2, times.end());
  return times[kRounds / 2];
}

}  // namespace

int main() {
  // Every pixel's colour differs from its neighbours', as in a shaded block.
  std::vector<std::uint8_t> frame(console::vga::kFramePixels);
  for (std::size_t at = 0; at < frame.size(); ++at)
    frame[at] = static_cast<std::uint8_t>((at * 7 + at / kFrameWidth) % 16);
  std::printf("| %-34s | %10s | %12s |\n|---|---|---|\n", "size", "whole (ms)", "one cell (us)");
  for (const Size& size : kSizes) {
    const console::vga::PictureScale scale(size.width, size.height);
    std::vector<std::uint32_t> out(static_cast<std::size_t>(size.width * size.height));
    const double whole = Median(scale, frame, {0, 0, size.width, size.height}, out);
    const console::vga::ScaledArea cell = scale.Covering(40 * console::vga::kCellWidth, 12 * console::vga::kCellHeight,
                                                         41 * console::vga::kCellWidth, 13 * console::vga::kCellHeight);
    const double one = Median(scale, frame, cell, out);
    std::printf("| %4d x %-4d %-22s | %10.2f | %12.1f |\n", size.width, size.height, size.what, whole / 1000, one);
  }
  return 0;
}
