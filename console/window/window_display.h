// The desktop window the picture is shown in, through SDL's renderer: the frame goes up
// as a texture and is drawn scaled without smoothing, centred on black.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "picture_placement.h"
#include "rasteriser.h"

namespace console::window {

class WindowDisplay {
 public:
  WindowDisplay() = default;
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;
  ~WindowDisplay();

  // Opens the window at the largest whole multiple of 720 x 400 that fits the desktop.
  // Returns false, with SDL's reason in `error`, when there is no window to be had.
  bool Open(const std::string& title, std::string& error);

  // Shows a frame of PC colour numbers.
  void Show(std::span<const std::uint8_t, vga::kFramePixels> frame);
  // Draws the last frame again, after the window was uncovered or resized.
  void Repaint();

  void SetTitle(const std::string& title);
  void ToggleFullScreen();
  void ToggleScaling();

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Scaling scaling_ = Scaling::WholeMultiple;
  std::vector<std::uint32_t> argb_ = std::vector<std::uint32_t>(vga::kFramePixels);
};

}  // namespace console::window
