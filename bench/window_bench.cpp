// Window benchmark: the window host on a private X server (the tests' Xvfb session).
// Key to pixels: from an XTest key event until the window's pixels change, watched through
// MIT-SHM. Idle cost: CPU ticks and wake-ups (context switches) of the program, all its
// threads, over ten seconds with nothing blinking and with the cursor blinking.
// Not part of the tests; see bench/README.md.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "blink_clock.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing_support::WindowProgram;

// An even number, so two alternating keys are each pressed fifty times and a run ends on the
// undoing key.
constexpr int kKeys = 100;
constexpr auto kIdleSpan = std::chrono::seconds(10);
constexpr auto kSettle = std::chrono::milliseconds(500);
// A key that changes no pixel ends its wait here and is still recorded, as a sample of about 2000
// ms, so one lost key shows up in the p99 rather than hanging the run.
constexpr auto kChangeLimit = std::chrono::seconds(2);
constexpr auto kAfterEdge = std::chrono::milliseconds(10);
// One tick counts as 10 ms of CPU time, and a tick per second as one percent of one core. It must
// agree with the unit the kernel uses for utime and stime in /proc.
constexpr long kTicksPerSecond = 100;

// The window's pixels read through a shared memory segment, without a copy over the socket.
class ShmReader {
 public:
  // The image takes the window's size at this moment, so a reader is good only while the window
  // keeps that size.
  ShmReader(Display* display, Window window) : display_(display), window_(window) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    // With no data pointer this only works out the layout; the segment below needs its
    // bytes_per_line and height to know how large to be.
    image_ =
        XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
                        &segment_, static_cast<unsigned>(attributes.width), static_cast<unsigned>(attributes.height));
    segment_.shmid =
        shmget(IPC_PRIVATE, static_cast<std::size_t>(image_->bytes_per_line * image_->height), IPC_CREAT | 0600);
    segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
    // The X server writes the pixels into the segment, so it must not be attached read-only.
    segment_.readOnly = False;
    XShmAttach(display, &segment_);
    // On Linux a segment marked for removal lives until its last user detaches, so it serves the
    // reader as usual and does not stay behind if the benchmark dies.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
  }
  // Destroying the image does not release the shared memory its data points to, so the segment is
  // detached separately, through the address kept in segment_.
  ~ShmReader() {
    XShmDetach(display_, &segment_);
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
  }
  // Returns a copy, because the next read overwrites the segment and the caller compares an
  // earlier picture with later ones.
  std::vector<char> Read() {
    XShmGetImage(display_, window_, image_, 0, 0, AllPlanes);
    return {image_->data, image_->data + image_->bytes_per_line * image_->height};
  }

 private:
  Display* display_;
  Window window_;
  XShmSegmentInfo segment_{};
  XImage* image_ = nullptr;
};

// Waits until the next blink edge has passed by kAfterEdge, so that no edge falls within
// the next 100 ms and every change seen is the key's.
void AwayFromBlinkEdges() {
  // Edges are counted from the steady clock's epoch, which lets the result turn straight back into
  // a time point to sleep until.
  const console::vga::Nanoseconds now = Clock::now().time_since_epoch();
  const console::vga::Nanoseconds edge = *console::vga::NextBlinkEdge(now, true, true);
  std::this_thread::sleep_until(Clock::time_point(edge) + kAfterEdge);
}

struct Latencies {
  std::vector<double> milliseconds;
  // Sorts the samples in place and rounds the rank down: of 100 samples, 0.5 gives index 49 and
  // 0.99 gives index 98. There must be at least one sample, since size() - 1 would wrap around on
  // none.
  double Percentile(double fraction) {
    std::sort(milliseconds.begin(), milliseconds.end());
    return milliseconds[static_cast<std::size_t>(fraction * static_cast<double>(milliseconds.size() - 1))];
  }
};

// Takes the keys in turn, so a pair that undoes itself, such as Right and Left, keeps the program
// moving between the same two pictures.
Latencies KeyToPixels(WindowProgram& program, Display* display, const std::vector<const char*>& keys) {
  ShmReader reader(display, program.Id());
  Latencies latencies;
  for (int at = 0; at < kKeys; ++at) {
    AwayFromBlinkEdges();
    const std::vector<char> before = reader.Read();
    const auto sent = Clock::now();
    program.Press(keys[static_cast<std::size_t>(at) % keys.size()]);
    // Polls without sleeping, so the resolution is the time of one read and comparison. The first
    // differing picture ends the wait, even if more drawing follows.
    while (reader.Read() == before && Clock::now() - sent < kChangeLimit) {
    }
    latencies.milliseconds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
  }
  return latencies;
}

// Summed over all the program's threads.
struct Usage {
  long ticks = 0;
  long switches = 0;
};

// A missing label counts as 0. The conversion skips blanks and stops at the first non-digit, so
// "VmHWM:   5120 kB" gives 5120.
long NumberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  return at == std::string::npos ? 0 : std::stol(text.substr(at + label.size()));
}

// The totals cover the threads alive at the time of the call, so callers take one reading before
// and one after and use the difference.
Usage UsageOf(pid_t pid) {
  Usage usage;
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    std::ifstream statFile(task.path() / "stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), {});
    // The thread name stands in parentheses and may itself hold spaces or a ')', so splitting
    // starts after the last one. That makes values[0] the third field of stat, and utime and
    // stime, fields 14 and 15, land at 11 and 12.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> values{std::istream_iterator<std::string>(fields), {}};
    usage.ticks += std::stol(values[11]) + std::stol(values[12]);  // utime, stime
    std::ifstream statusFile(task.path() / "status");
    const std::string status((std::istreambuf_iterator<char>(statusFile)), {});
    // The leading newline matters: without it the first label would also match the tail of
    // "nonvoluntary_ctxt_switches:".
    usage.switches +=
        NumberAfter(status, "\nvoluntary_ctxt_switches:") + NumberAfter(status, "nonvoluntary_ctxt_switches:");
  }
  return usage;
}

// The high-water mark covers the program's life so far, so it is read after the keys and while the
// program still runs.
long PeakKiB(pid_t pid) {
  std::ifstream statusFile("/proc/" + std::to_string(pid) + "/status");
  const std::string status((std::istreambuf_iterator<char>(statusFile)), {});
  return NumberAfter(status, "VmHWM:");
}

// The pause comes first so that drawing still under way from the start or the last key is not
// counted as idle cost.
void PrintIdle(const char* what, pid_t pid) {
  std::this_thread::sleep_for(kSettle);
  const Usage before = UsageOf(pid);
  std::this_thread::sleep_for(kIdleSpan);
  const Usage after = UsageOf(pid);
  const double seconds = std::chrono::duration<double>(kIdleSpan).count();
  std::printf("| %-44s | %6.1f | %8.1f |\n", what, static_cast<double>(after.ticks - before.ticks) / seconds,
              static_cast<double>(after.switches - before.switches) / seconds);
}

// The scaling's cost in the window: widescroll's steps in a window of twice the picture's
// size, pixel for pixel, and in its 4:3 picture (1066 x 800, scaled smoothly), as the CPU
// time of all the program's threads a step and the key-to-pixels time.
void PrintScaling(const fs::path& folder, const std::vector<std::string>& environment) {
  testing_support::XSession session(1600, 1000);
  if (!session.Ready()) return;
  WindowProgram widescroll(session, {{WIDESCROLL_BINARY, "--window"}, folder.string(), environment});
  if (!widescroll.AwaitWindow()) return;
  std::printf("\nScaling, widescroll steps in a window of 1440 x 800, %d keys each:\n\n", kKeys);
  std::printf("| %-44s | %12s | %8s |\n|---|---|---|\n", "picture", "CPU ms a key", "median ms");
  for (const bool fourByThree : {false, true}) {
    // Switches the same running window to the 4:3 picture, so the unscaled pass has to come first.
    if (fourByThree) widescroll.Press("Return", {"Control_L", "Alt_L"});
    std::this_thread::sleep_for(kSettle);
    const Usage before = UsageOf(widescroll.Pid());
    Latencies steps = KeyToPixels(widescroll, session.Connection(), {"Right", "Left"});
    const Usage after = UsageOf(widescroll.Pid());
    // 50 ticks over the 100 keys come to 5 ms a key. Whatever the program does during the waits
    // for blink edges is included.
    const double cpu = static_cast<double>(after.ticks - before.ticks) * 1000.0 / kTicksPerSecond / kKeys;
    std::printf("| %-44s | %12.2f | %8.2f |\n", fourByThree ? "4:3, 1066 x 800, smooth" : "2x, pixel for pixel", cpu,
                steps.Percentile(0.5));
  }
}

}  // namespace

int main() {
  testing_support::XSession session;
  if (!session.Ready()) {
    std::fprintf(stderr, "window_bench: Xvfb did not start\n");
    return 1;
  }
  // The process id keeps runs going on at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("window_bench_" + std::to_string(getpid()));
  fs::create_directories(folder);
  // SDL's dummy driver lets the programs run without a sound device.
  const std::vector<std::string> environment = {"SDL_AUDIODRIVER=dummy"};

  std::printf("Idle (per second; %ld ticks a second):\n\n", kTicksPerSecond);
  std::printf("| %-44s | %6s | %8s |\n|---|---|---|\n", "state", "ticks", "wake-ups");
  Latencies scroll;
  Latencies typing;
  long widescrollPeak = 0;
  long appgenPeak = 0;
  {
    WindowProgram widescroll(session, {{WIDESCROLL_BINARY, "--window"}, folder.string(), environment});
    if (!widescroll.AwaitWindow()) return 1;
    PrintIdle("widescroll, first window (nothing blinks)", widescroll.Pid());
    scroll = KeyToPixels(widescroll, session.Connection(), {"Right", "Left"});
    widescrollPeak = PeakKiB(widescroll.Pid());
  }
  {
    WindowProgram appgen(session, {{APPGEN_BINARY, "--window"}, folder.string(), environment});
    if (!appgen.AwaitWindow()) return 1;
    PrintIdle("appgen menu (cursor hidden, nothing blinks)", appgen.Pid());
    appgen.Press("Return");
    PrintIdle("appgen form (the cursor blinks)", appgen.Pid());
    // Each letter is deleted again, so the text does not grow over the hundred keys.
    typing = KeyToPixels(appgen, session.Connection(), {"x", "BackSpace"});
    appgenPeak = PeakKiB(appgen.Pid());
  }
  std::printf("\nKey to pixels, %d keys each (ms):\n\n", kKeys);
  std::printf("| %-44s | %6s | %6s |\n|---|---|---|\n", "scenario", "median", "p99");
  std::printf("| %-44s | %6.2f | %6.2f |\n", "widescroll step (Right, Left: a whole window)", scroll.Percentile(0.5),
              scroll.Percentile(0.99));
  std::printf("| %-44s | %6.2f | %6.2f |\n", "appgen typing (a letter, Backspace)", typing.Percentile(0.5),
              typing.Percentile(0.99));
  std::printf("\nPeak memory: widescroll %ld KiB, appgen %ld KiB\n", widescrollPeak, appgenPeak);
  PrintScaling(folder, environment);
  fs::remove_all(folder);
  return 0;
}
