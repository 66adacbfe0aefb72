/*
 * Plays the console to a program under test, feeding it keys from a queue and recording what it
 * does. Typed keys enter script_ and leave through WaitKey, while display, sound and exit calls
 * append to events in the order they happen, so a test can check sequence as well as content. A
 * file's bytes collect under its handle from Create through Write, and reach files only on Commit.
 * Run turns the exception thrown by EndProcess back into an exit code.
 */
#include "scripted_host.h"

#include <cerrno>

namespace testing_support {

void ScriptedHost::Type(std::string_view text) {
  for (char ch : text) TypeCode(static_cast<std::uint8_t>(ch));
}

void ScriptedHost::TypeCode(std::uint8_t code) { script_.push_back({console::PcKey{code, 0}, false}); }

void ScriptedHost::TypeExtended(std::uint8_t scan) { script_.push_back({console::PcKey{0, scan}, false}); }

void ScriptedHost::TypeBreak() { script_.push_back({console::kBreakKey, true}); }

std::vector<HostEvent> ScriptedHost::EventsOf(EventKind kind) const {
  std::vector<HostEvent> found;
  for (const HostEvent& event : events)
    if (event.kind == kind) found.push_back(event);
  return found;
}

// ScriptExhausted is not caught here: a program that waits for more keys than were typed passes it
// on to the caller.
int ScriptedHost::Run(const std::function<void()>& program) {
  try {
    program();
  } catch (const ProgramEnded& ended) {
    return ended.exitCode;
  }
  return -1;  // the program returned instead of ending
}

void ScriptedHost::Present(const console::ScreenImage& page, console::CursorPosition cursor) {
  presentedPage = page;
  presentedCursor = cursor;
  events.push_back({EventKind::Present});
}

void ScriptedHost::SetCursorShape(std::uint16_t shape) {
  cursorShape = shape;
  events.push_back({EventKind::SetShape, static_cast<double>(shape)});
}

console::PcKey ScriptedHost::WaitKey() {
  if (script_.empty()) throw ScriptExhausted{};
  const ScriptItem item = script_.front();
  script_.pop_front();
  // The flag goes up only as the key is handed over, so a scripted break takes effect at its place
  // among the keys.
  if (item.isBreak && breakFlag_ != nullptr) breakFlag_->store(true);
  return item.key;
}

void ScriptedHost::StartTone(double hz) { events.push_back({EventKind::ToneStart, hz}); }

void ScriptedHost::StopTone() { events.push_back({EventKind::ToneStop}); }

void ScriptedHost::Bell() { events.push_back({EventKind::Bell}); }

void ScriptedHost::Sleep(std::uint16_t ms) {
  events.push_back({EventKind::Sleep, static_cast<double>(ms)});
  if (breakDuringSleep_) {
    // Cleared first, so one request breaks one sleep and later sleeps run undisturbed.
    breakDuringSleep_ = false;
    SignalBreak();
  }
}

void ScriptedHost::SignalBreak() {
  if (breakFlag_ != nullptr) breakFlag_->store(true);
  // The key queues behind those not yet read, and is not marked as a break because the flag is
  // already up; WaitKey would otherwise raise it a second time.
  script_.push_back({console::kBreakKey, false});
}

console::HostError ScriptedHost::Create(std::string_view name, console::HostFileHandle& file) {
  if (createError != 0) return createError;
  file = nextHandle_++;
  openFiles_[file] = OpenFile{std::string(name), {}};
  return 0;
}

console::HostError ScriptedHost::Write(console::HostFileHandle file, std::span<const std::uint8_t> bytes,
                                       std::size_t& written) {
  ++writesMade;
  written = 0;
  // A failing write stores nothing but still uses up its number: with an error set for 2, the next
  // call is write 3.
  if (auto error = writeErrors.find(writesMade); error != writeErrors.end()) return error->second;
  written = bytes.size();
  // With 10 bytes offered and 4 allowed, the first 4 are stored, written is 4 and the call still
  // reports success.
  if (auto shortWrite = shortWrites.find(writesMade); shortWrite != shortWrites.end())
    written = std::min(written, shortWrite->second);
  auto& target = openFiles_.at(file).bytes;
  target.insert(target.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(written));
  return 0;
}

console::HostError ScriptedHost::Commit(console::HostFileHandle file) {
  auto open = openFiles_.find(file);
  if (open == openFiles_.end()) return EBADF;
  // The handle is closed before the outcome is decided, so after a failed commit a Discard of it
  // does nothing and the name is listed once.
  OpenFile finished = std::move(open->second);
  openFiles_.erase(open);
  if (commitError != 0) {
    discardedFiles.push_back(finished.name);
    return commitError;
  }
  files[finished.name] = std::move(finished.bytes);
  return 0;
}

void ScriptedHost::Discard(console::HostFileHandle file) {
  auto open = openFiles_.find(file);
  if (open == openFiles_.end()) return;
  discardedFiles.push_back(open->second.name);
  openFiles_.erase(open);
}

void ScriptedHost::Release() {
  released = true;
  events.push_back({EventKind::Release});
}

void ScriptedHost::WriteStandardOutput(std::string_view bytes) {
  standardOutput.append(bytes);
  events.push_back({EventKind::StandardOutput});
}

void ScriptedHost::EndProcess(int exitCode) {
  // Recorded before the throw, which unwinds the program's stack and so never comes back to the
  // caller.
  events.push_back({EventKind::Exit, static_cast<double>(exitCode)});
  throw ProgramEnded{exitCode};
}

}  // namespace testing_support
