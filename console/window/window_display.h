// The desktop window the picture is shown in. The frame is scaled here into a picture of
// the window's size (whole multiples pixel for pixel, any other size smoothly), and only
// what changed goes to the window (SDL's window surface, no GPU renderer): a blinking
// cursor costs the cursor's cell.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "picture_placement.h"
#include "picture_scale.h"
#include "text_mode.h"

namespace console::window {

using FramePixels = std::span<const std::uint8_t, vga::kFramePixels>;

class WindowDisplay {
 public:
  WindowDisplay() = default;
  WindowDisplay(const WindowDisplay&) = delete;
  WindowDisplay& operator=(const WindowDisplay&) = delete;
  ~WindowDisplay();

  // Opens the window at the largest whole multiple of 720 x 400 that fits the desktop.
  // Returns false, with SDL's reason in `error`, when there is no window to be had.
  bool Open(const std::string& title, std::string& error);

  // Shows a frame of PC colour numbers: the cells that changed since the last.
  void Show(FramePixels frame);
  // Draws everything again, for a window of a new size.
  void Repaint();
  // Puts the picture up again where the window was uncovered.
  void Uncovered();

  void SetTitle(const std::string& title);
  void ToggleFullScreen();
  void ToggleScaling();

 private:
  struct Area {
    int left, top, right, bottom;  // in frame pixels, right and bottom excluded
  };

  void ToggleFillingTheScreen();
  bool PrepareOutput();
  SDL_Rect Draw(const Area& area);
  void Send(const std::vector<SDL_Rect>& rects);

  SDL_Window* window_ = nullptr;
  SDL_Surface* output_ = nullptr;  // the picture at the window's size, 32-bit ARGB
  Scaling scaling_ = Scaling::WholeMultiple;
  std::optional<SDL_Rect> filling_;  // where the window was before it filled the screen itself
  Placement placement_;
  vga::PictureScale scale_{vga::kFrameWidth, vga::kFrameHeight};
  std::vector<std::uint8_t> shown_ = std::vector<std::uint8_t>(vga::kFramePixels);
};

}  // namespace console::window
