#include "crunched_image.h"

#include <cstddef>

namespace console {

namespace {

using namespace crunch;

constexpr std::uint8_t kSpace = 32;
constexpr int kBackgroundShift = 4;

// The decoder's state for one call: it draws straight into the destination.
class CrunchedImageDecoder {
 public:
  CrunchedImageDecoder(const std::uint8_t* image, ScreenImage& destination, std::uint16_t length)
      : image_(image), destination_(destination), length_(length) {}

  void Decode() {
    while (next_ < length_) DecodeElement(Take());
  }

 private:
  std::uint8_t Take() { return image_[next_++]; }
  std::size_t BytesLeft() const { return length_ - next_; }

  void DecodeElement(std::uint8_t code) {
    if (code >= kFirstCharacterCode) {
      DrawCells(1, code);
    } else if (code <= kLastForegroundCode) {
      attribute_ = static_cast<Attribute>((attribute_ & ~kForegroundMask) | code);
    } else if (code <= kLastBackgroundCode) {
      const int background = (code - kFirstBackgroundCode) << kBackgroundShift;
      attribute_ = static_cast<Attribute>((attribute_ & ~kBackgroundMask) | background);
    } else if (code == kNewRowCode) {
      rowStart_ += kColumns;
      position_ = rowStart_;
    } else if (code == kSpaceRunCode) {
      DecodeSpaceRun();
    } else if (code == kCharacterRunCode) {
      DecodeCharacterRun();
    } else if (code == kBlinkToggleCode) {
      attribute_ = static_cast<Attribute>(attribute_ ^ kBlinkBit);
    }
    // Codes 28 to 31 are consumed and change nothing.
  }

  // A run whose operands the stream cuts off draws nothing; its code and any
  // operand bytes that are present are consumed.
  void DecodeSpaceRun() {
    if (BytesLeft() < 1) return;
    DrawCells(Take() + 1, kSpace);
  }
  void DecodeCharacterRun() {
    if (BytesLeft() < 2) {
      next_ = length_;
      return;
    }
    const int count = Take() + 1;
    DrawCells(count, Take());
  }

  // Cells past the 25th row are dropped; the output position still advances.
  void DrawCells(int count, std::uint8_t character) {
    for (int drawn = 0; drawn < count; ++drawn, ++position_) {
      if (position_ >= kCellCount) continue;
      const std::size_t at = static_cast<std::size_t>(position_) * kBytesPerCell;
      destination_[at] = character;
      destination_[at + 1] = attribute_;
    }
  }

  const std::uint8_t* image_;
  ScreenImage& destination_;
  std::size_t length_;
  std::size_t next_ = 0;
  Attribute attribute_ = 0;
  long rowStart_ = 0;
  long position_ = 0;
};

}  // namespace

void DrawCrunchedImage(const std::uint8_t* image, ScreenImage& destination, std::uint16_t length) {
  CrunchedImageDecoder(image, destination, length).Decode();
}

}  // namespace console
