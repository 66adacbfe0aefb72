/*
 * Converts byte by byte; one CP437 character may become several UTF-8 bytes.
 */
#include "host_file_name.h"

#include <cstdint>

#include "cp437.h"

namespace console {

namespace {

constexpr char kReplacementCharacter = '_';

}  // namespace

std::string HostFileName(std::string_view cp437Name) {
  std::string name;
  for (char ch : cp437Name) {
    const auto code = static_cast<std::uint8_t>(ch);
    // Different names can meet here: A/B and A_B both give A_B.
    if (ch == '/' || code == 0)
      name.push_back(kReplacementCharacter);
    else
      AppendUtf8(name, Cp437ToUnicode(code));
  }
  return name;
}

}  // namespace console
