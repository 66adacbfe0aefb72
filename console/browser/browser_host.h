// The console on a web page: the page, cursor and shape are kept here and drawn by the
// page on request; keys and the break request come in from the page's events; the
// speaker is the page's Web Audio; a committed file is offered as a download.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "cleared_screen_host.h"
#include "cursor_shape.h"
#include "download_files.h"

namespace console::browser {

// What the page shows: the last page presented, its cursor and the cursor's shape.
struct ShownScreen {
  ScreenImage page{};
  CursorPosition cursor{};
  CursorShape shape = kCursorShapeAtStart;
  friend bool operator==(const ShownScreen&, const ShownScreen&) = default;
};

class BrowserHost : public ClearedScreenHost {
 public:
  BrowserHost();

  // --- From the page ---
  void KeyPressed(PcKey key);
  void BreakRequested();
  const ShownScreen& Shown() const { return shown_; }

  // ConsoleHost
  void Present(const ScreenImage& page, CursorPosition cursor) override;
  void SetCursorShape(std::uint16_t shape) override;
  void CatchBreakRequests(std::atomic<bool>* flag) override { breakFlag_ = flag; }
  PcKey WaitKey() override;
  void DiscardQueuedKeys() override { keys_.clear(); }
  void StartTone(double hz) override;
  void StopTone() override;
  void Bell() override;
  void Sleep(std::uint16_t ms) override;
  FileStore& OutputFiles() override { return files_; }
  void Release() override;
  void WriteStandardOutput(std::string_view bytes) override;
  [[noreturn]] void EndProcess(int exitCode) override;

 private:
  void ShowIfChanged();

  ShownScreen pending_;  // as presented, with the latest shape
  ShownScreen shown_;    // as last handed to the page
  bool everShown_ = false;
  std::deque<PcKey> keys_;
  std::atomic<bool>* breakFlag_ = nullptr;
  DownloadFiles files_;
};

}  // namespace console::browser
