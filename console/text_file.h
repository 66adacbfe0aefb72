// Buffered output of one text file through the host, and the run-time error report
// that ends the program when a create or a write fails.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console.h"
#include "io_error_numbers.h"

namespace console {

// Where a failure was found, printed as block:offset in the run-time error report.
struct RunTimeErrorPlace {
  std::uint16_t block = 0;
  std::uint16_t offset = 0;
};

constexpr RunTimeErrorPlace kCreateCheckPlace{0x0001, 0x0042};
constexpr RunTimeErrorPlace kWriteCheckPlace{0x0001, 0x00A7};

// An open output file: the host's file, its buffer and the bytes waiting in it.
struct TextFile {
  Console* console = nullptr;
  HostFileHandle handle = 0;
  std::size_t bufferSize = 0;
  std::vector<std::uint8_t> buffer;
};

// Opens a new file of that name; on failure the program ends with the report.
TextFile CreateTextFile(Console& console, std::string_view name, std::uint16_t bufferSize);
// Appends the text and CR LF; a failed write ends the program with the report.
void WriteFileLine(TextFile& file, std::string_view text);
// Writes out the buffer and puts the file in place; returns the failure, never ends.
IoErrorNumber CloseTextFile(TextFile& file);
// Runs the exit procedures, prints the report and ends with number mod 256.
[[noreturn]] void EndWithRunTimeError(Console& console, IoErrorNumber number, RunTimeErrorPlace place);

}  // namespace console
