#include "text_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "ascii_controls.h"

namespace console {

namespace {

constexpr int kExitCodeModulus = 256;
constexpr char kReportFormat[] = "Runtime error %03u at %04X:%04X.\r\n";
constexpr std::size_t kReportCapacity = 48;

// Hands the buffer over in one write and empties it; a short write is a disk write error.
IoErrorNumber FlushBuffer(TextFile& file) {
  std::size_t written = 0;
  const HostError error = file.console->Host().OutputFiles().Write(file.handle, file.buffer, written);
  const std::size_t handed = file.buffer.size();
  file.buffer.clear();
  if (error != 0) return IoErrorNumberFor(error);
  return written < handed ? kDiskWriteError : kIoOk;
}

// A failed write leaves nothing behind: the unfinished file is removed before the end.
[[noreturn]] void EndWithWriteError(TextFile& file, IoErrorNumber number) {
  file.console->Host().OutputFiles().Discard(file.handle);
  EndWithRunTimeError(*file.console, number, kWriteCheckPlace);
}

void PutByte(TextFile& file, std::uint8_t byte) {
  file.buffer.push_back(byte);
  if (file.buffer.size() < file.bufferSize) return;
  const IoErrorNumber number = FlushBuffer(file);
  if (number != kIoOk) EndWithWriteError(file, number);
}

}  // namespace

TextFile CreateTextFile(Console& console, std::string_view name, std::uint16_t bufferSize) {
  TextFile file;
  file.console = &console;
  // A zero size cannot hold a byte; it is taken as unbuffered.
  file.bufferSize = std::max<std::size_t>(bufferSize, 1);
  file.buffer.reserve(file.bufferSize);
  const HostError error = console.Host().OutputFiles().Create(name, file.handle);
  if (error != 0) EndWithRunTimeError(console, IoErrorNumberFor(error), kCreateCheckPlace);
  return file;
}

void WriteFileLine(TextFile& file, std::string_view text) {
  for (char ch : text) PutByte(file, static_cast<std::uint8_t>(ch));
  PutByte(file, ascii::kCarriageReturn);
  PutByte(file, ascii::kLineFeed);
}

IoErrorNumber CloseTextFile(TextFile& file) {
  if (!file.buffer.empty()) {
    const IoErrorNumber number = FlushBuffer(file);
    if (number != kIoOk) {
      file.console->Host().OutputFiles().Discard(file.handle);
      return number;
    }
  }
  return IoErrorNumberFor(file.console->Host().OutputFiles().Commit(file.handle));
}

void EndWithRunTimeError(Console& console, IoErrorNumber number, RunTimeErrorPlace place) {
  console.RunExitProceduresAndRelease();
  std::array<char, kReportCapacity> report{};
  const int length = std::snprintf(report.data(), report.size(), kReportFormat, unsigned{number}, unsigned{place.block},
                                   unsigned{place.offset});
  console.Host().WriteStandardOutput(std::string_view(report.data(), static_cast<std::size_t>(length)));
  console.Host().EndProcess(number % kExitCodeModulus);
  std::abort();  // EndProcess never returns; a host that did would be a fault
}

}  // namespace console
