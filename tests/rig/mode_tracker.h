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
#include <vector>

namespace rig {

enum class ModeAction { Set, Reset, Save, Restore };

// XTWINOPS 8: the program asked the terminal for a text area of this size.
struct TextAreaRequest {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const TextAreaRequest&, const TextAreaRequest&) = default;
};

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
  // How many DECSCUSR the program sent, and how many DECRQSS asked for the style.
  int CursorStyleCount() const { return cursorStyleCount_; }
  int CursorStyleQueryCount() const { return cursorStyleQueries_; }
  const std::vector<TextAreaRequest>& TextAreaRequests() const { return textAreaRequests_; }
  // Kitty keyboard protocol pushes minus pops.
  int KittyStackDepth() const { return kittyDepth_; }
  // Entries popped that the program had not pushed: the terminal's or the shell's own.
  int KittyPopsPastEmpty() const { return kittyPopsPastEmpty_; }

 private:
  enum class State { Ground, Escape, Csi, String, StringEscape };
  void Step(char byte);
  void FinishCsi(char final);
  void RecordPrivateModes(ModeAction action);
  void FinishString();

  State state_ = State::Ground;
  std::string params_;
  std::string intermediates_;
  std::map<int, ModeAction> lastAction_;
  std::map<int, bool> everSet_;
  std::optional<int> lastCursorStyle_;
  int cursorStyleCount_ = 0;
  int cursorStyleQueries_ = 0;
  std::vector<TextAreaRequest> textAreaRequests_;
  std::string string_;  // the text of a DCS so far
  bool inDcs_ = false;
  int kittyDepth_ = 0;
  int kittyPopsPastEmpty_ = 0;
};

}  // namespace rig
