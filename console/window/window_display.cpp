#include "window_display.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "vga_palette.h"
#include "window_icon.h"

namespace console::window {

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

std::array<std::uint32_t, 16> ArgbPalette() {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t colour = 0; colour < argb.size(); ++colour) {
    const Rgb rgb = kVgaPalette[colour];
    argb[colour] = kOpaque | std::uint32_t{rgb.red} << 16 | std::uint32_t{rgb.green} << 8 | rgb.blue;
  }
  return argb;
}

// On the first display, where the window opens.
int StartMultipleOnDesktop() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return StartMultiple(usable.w, usable.h);
}

// Where each of `count` source pixels begins in an output span of `length` from `start`:
// output pixel p shows source pixel p * count / length.
std::vector<int> Starts(int start, int length, int count) {
  std::vector<int> starts(static_cast<std::size_t>(count) + 1);
  for (int at = 0; at <= count; ++at) starts[static_cast<std::size_t>(at)] = start + (at * length + count - 1) / count;
  return starts;
}

// Whether the window is on an X display where no window manager runs, as the managers
// that follow the desktop conventions say one does: a window of theirs named on the root.
// There, nobody would carry out a request for full screen.
bool WithoutWindowManager(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  const bool read = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                       &format, &count, &left, &data) == Success;
  if (data != nullptr) XFree(data);
  return !read || count == 0;
}

}  // namespace

WindowDisplay::~WindowDisplay() {
  if (output_ != nullptr) SDL_FreeSurface(output_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowDisplay::Open(const std::string& title, std::string& error) {
  const int multiple = StartMultipleOnDesktop();
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, multiple * vga::kFrameWidth,
                             multiple * vga::kFrameHeight, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, vga::kFrameWidth, vga::kFrameHeight);
  if (SDL_Surface* icon = MakeWindowIcon()) {
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
  }
  if (!PrepareOutput()) {
    error = SDL_GetError();
    return false;
  }
  Repaint();
  return true;
}

// The output picture and the scaling maps for the window's size as it is now.
bool WindowDisplay::PrepareOutput() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (output_ == nullptr || output_->w != surface->w || output_->h != surface->h) {
    if (output_ != nullptr) SDL_FreeSurface(output_);
    output_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (output_ == nullptr) return false;
  }
  const Placement placement = PlacePicture(surface->w, surface->h, scaling_);
  columnStarts_ = Starts(placement.x, placement.width, vga::kFrameWidth);
  rowStarts_ = Starts(placement.y, placement.height, vga::kFrameHeight);
  return true;
}

// Scales an area of the shown frame into the output picture; gives the output's rectangle.
SDL_Rect WindowDisplay::Draw(const Area& area) {
  static const std::array<std::uint32_t, 16> kArgb = ArgbPalette();
  const int left = columnStarts_[static_cast<std::size_t>(area.left)];
  const int right = columnStarts_[static_cast<std::size_t>(area.right)];
  for (int y = area.top; y < area.bottom; ++y) {
    const int first = rowStarts_[static_cast<std::size_t>(y)];
    const int end = rowStarts_[static_cast<std::size_t>(y) + 1];
    if (first == end) continue;
    auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(output_->pixels) + first * output_->pitch);
    const std::uint8_t* source = &shown_[static_cast<std::size_t>(y * vga::kFrameWidth)];
    for (int x = area.left; x < area.right; ++x)
      std::fill(row + columnStarts_[static_cast<std::size_t>(x)], row + columnStarts_[static_cast<std::size_t>(x) + 1],
                kArgb[source[x]]);
    for (int copy = first + 1; copy < end; ++copy) {
      std::memcpy(static_cast<std::uint8_t*>(output_->pixels) + copy * output_->pitch + left * 4, row + left,
                  static_cast<std::size_t>(right - left) * 4);
    }
  }
  return SDL_Rect{left, rowStarts_[static_cast<std::size_t>(area.top)], right - left,
                  rowStarts_[static_cast<std::size_t>(area.bottom)] - rowStarts_[static_cast<std::size_t>(area.top)]};
}

void WindowDisplay::Send(const std::vector<SDL_Rect>& rects) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  for (SDL_Rect rect : rects) SDL_BlitSurface(output_, &rect, surface, &rect);
  SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
}

// Each row of cells that changed goes up as one rectangle, from its first changed
// column to its last.
void WindowDisplay::Show(FramePixels frame) {
  std::vector<SDL_Rect> rects;
  for (int top = 0; top < vga::kFrameHeight; top += vga::kCellHeight) {
    int left = vga::kFrameWidth;
    int right = 0;
    for (int y = top; y < top + vga::kCellHeight; ++y) {
      const std::size_t at = static_cast<std::size_t>(y * vga::kFrameWidth);
      for (int x = 0; x < vga::kFrameWidth; ++x) {
        if (frame[at + static_cast<std::size_t>(x)] == shown_[at + static_cast<std::size_t>(x)]) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
      }
    }
    if (left >= right) continue;
    for (int y = top; y < top + vga::kCellHeight; ++y) {
      const std::size_t at = static_cast<std::size_t>(y * vga::kFrameWidth + left);
      std::memcpy(&shown_[at], &frame[at], static_cast<std::size_t>(right - left));
    }
    rects.push_back(Draw(Area{left, top, right, top + vga::kCellHeight}));
  }
  if (!rects.empty()) Send(rects);
}

void WindowDisplay::Repaint() {
  if (!PrepareOutput()) return;
  SDL_FillRect(output_, nullptr, kOpaque);
  Draw(Area{0, 0, vga::kFrameWidth, vga::kFrameHeight});
  Send({SDL_Rect{0, 0, output_->w, output_->h}});
}

void WindowDisplay::Uncovered() { SDL_UpdateWindowSurface(window_); }

void WindowDisplay::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void WindowDisplay::ToggleFullScreen() {
  if (filling_ || WithoutWindowManager(window_)) {
    ToggleFillingTheScreen();
    return;
  }
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Repaint();
}

// Full screen done by the window itself: the whole display, and back to where it was.
void WindowDisplay::ToggleFillingTheScreen() {
  if (filling_) {
    SDL_SetWindowPosition(window_, filling_->x, filling_->y);
    SDL_SetWindowSize(window_, filling_->w, filling_->h);
    filling_.reset();
  } else {
    SDL_Rect before{};
    SDL_GetWindowPosition(window_, &before.x, &before.y);
    SDL_GetWindowSize(window_, &before.w, &before.h);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) != 0) return;
    filling_ = before;
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
  }
  Repaint();
}

void WindowDisplay::ToggleScaling() {
  scaling_ = scaling_ == Scaling::WholeMultiple ? Scaling::FourByThree : Scaling::WholeMultiple;
  Repaint();
}

}  // namespace console::window
