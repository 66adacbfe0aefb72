#include "window_display.h"

#include "vga_palette.h"

namespace console::window {

namespace {

constexpr int kBytesPerArgbPixel = 4;

std::array<std::uint32_t, 16> ArgbPalette() {
  std::array<std::uint32_t, 16> argb{};
  for (std::size_t colour = 0; colour < argb.size(); ++colour) {
    const Rgb rgb = kVgaPalette[colour];
    argb[colour] = 0xFF000000u | std::uint32_t{rgb.red} << 16 | std::uint32_t{rgb.green} << 8 | rgb.blue;
  }
  return argb;
}

int StartMultipleOnDesktop(SDL_Window* window) {
  SDL_Rect usable{};
  if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &usable) != 0) return 1;
  return StartMultiple(usable.w, usable.h);
}

}  // namespace

WindowDisplay::~WindowDisplay() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

bool WindowDisplay::Open(const std::string& title, std::string& error) {
  // Every output pixel is one picture pixel: no smoothing when scaled.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, vga::kFrameWidth,
                             vga::kFrameHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ != nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, vga::kFrameWidth,
                                 vga::kFrameHeight);
  }
  if (texture_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  const int multiple = StartMultipleOnDesktop(window_);
  SDL_SetWindowMinimumSize(window_, vga::kFrameWidth, vga::kFrameHeight);
  SDL_SetWindowSize(window_, multiple * vga::kFrameWidth, multiple * vga::kFrameHeight);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
  SDL_ShowWindow(window_);
  return true;
}

void WindowDisplay::Show(std::span<const std::uint8_t, vga::kFramePixels> frame) {
  static const std::array<std::uint32_t, 16> kArgb = ArgbPalette();
  for (std::size_t i = 0; i < frame.size(); ++i) argb_[i] = kArgb[frame[i]];
  SDL_UpdateTexture(texture_, nullptr, argb_.data(), vga::kFrameWidth * kBytesPerArgbPixel);
  Repaint();
}

void WindowDisplay::Repaint() {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer_, &width, &height);
  const Placement placement = PlacePicture(width, height, scaling_);
  const SDL_Rect target{placement.x, placement.y, placement.width, placement.height};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &target);
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

void WindowDisplay::ToggleFullScreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  Repaint();
}

void WindowDisplay::ToggleScaling() {
  scaling_ = scaling_ == Scaling::WholeMultiple ? Scaling::FourByThree : Scaling::WholeMultiple;
  Repaint();
}

}  // namespace console::window
