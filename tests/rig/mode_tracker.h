// Follows the terminal modes a program switches in its output: the DEC private modes
// (autowrap, cursor visibility, alternate screens, xterm's meta-sends-escape), the
// cursor style and the kitty keyboard protocol stack. libvterm keeps some of these to
// itself, so the rig reads them from the byte stream as well.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rig {

enum class ModeAction { Set, Reset, Save, Restore };

constexpr int kAutowrapMode = 7;
constexpr int kCursorVisibleMode = 25;
constexpr int kAlternateScreenMode = 47;
constexpr int kAlternateScreenClearMode = 1047;
constexpr int kAlternateScreenSaveCursorMode = 1049;
constexpr int kMetaSendsEscapeMode = 1036;

class ModeTracker {
 public:
  void Feed(std::string_view bytes);

  // The last thing the program did to a DEC private mode, if it touched it at all.
  std::optional<ModeAction> LastAction(int mode) const;
  bool EverSet(int mode) const;
  bool AlternateScreenEverRequested() const;
  // The last DECSCUSR parameter (0 is the terminal's default cursor).
  std::optional<int> LastCursorStyle() const { return lastCursorStyle_; }
  // Kitty keyboard protocol pushes minus pops.
  int KittyStackDepth() const { return kittyDepth_; }

 private:
  enum class State { Ground, Escape, Csi, String, StringEscape };
  void Step(char byte);
  void FinishCsi(char final);
  void RecordPrivateModes(ModeAction action);

  State state_ = State::Ground;
  std::string params_;
  std::string intermediates_;
  std::map<int, ModeAction> lastAction_;
  std::map<int, bool> everSet_;
  std::optional<int> lastCursorStyle_;
  int kittyDepth_ = 0;
};

}  // namespace rig
