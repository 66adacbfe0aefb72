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
// SDL's ARGB8888: one 32-bit number a pixel.
constexpr vga::PixelFormat kArgb{16, 8, 0, kOpaque};

// On the first display, where the window opens.
int StartMultipleOnDesktop() {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  return StartMultiple(usable.w, usable.h);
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
  placement_ = PlacePicture(surface->w, surface->h, scaling_);
  if (scale_.Width() != placement_.width || scale_.Height() != placement_.height)
    scale_ = vga::PictureScale(placement_.width, placement_.height);
  return true;
}

// Scales an area of the shown frame into the output picture; gives the output's rectangle.
SDL_Rect WindowDisplay::Draw(const Area& area) {
  const vga::ScaledArea scaled = scale_.Covering(area.left, area.top, area.right, area.bottom);
  auto* origin =
      reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(output_->pixels) + placement_.y * output_->pitch) +
      placement_.x;
  scale_.Draw(vga::ConstFrameView(shown_.data(), vga::kFramePixels), scaled, kArgb, origin, output_->pitch / 4);
  return SDL_Rect{placement_.x + scaled.left, placement_.y + scaled.top, scaled.right - scaled.left,
                  scaled.bottom - scaled.top};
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
