// A text of at most N CP437 characters; storing a longer one keeps its first N.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace appgen {

template <std::size_t N>
class ShortText {
 public:
  ShortText() = default;
  ShortText(std::string_view text) { Assign(text); }  // NOLINT: texts convert like strings

  ShortText& operator=(std::string_view text) {
    Assign(text);
    return *this;
  }
  void Assign(std::string_view text) {
    length_ = std::min(text.size(), N);
    std::copy_n(text.begin(), length_, characters_.begin());
  }
  std::string_view View() const { return std::string_view(characters_.data(), length_); }
  std::size_t Length() const { return length_; }
  friend bool operator==(const ShortText& text, std::string_view other) { return text.View() == other; }

 private:
  std::array<char, N> characters_{};
  std::size_t length_ = 0;
};

}  // namespace appgen
