/*
 * Turns the bytes of an ANSI art file into a grid of character cells. SauceReader runs first,
 * because the trailing record supplies the width, the line count and the point where the picture
 * ends; ArtPainter then plays the bytes up to that point, moving a cursor and carrying the current
 * colours from one character to the next. Bytes that cannot be understood are not skipped: Fail
 * throws an AnsiArtError naming the file and the byte offset.
 */
#include "ansi_art.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string_view>

#include "ansi_colour_order.h"
#include "ascii_controls.h"

namespace picture_tools {

namespace {

constexpr std::uint8_t kControlSequenceOpener = '[';
constexpr std::uint8_t kPrivateMarker = '?';
constexpr std::uint8_t kParameterSeparator = ';';
// A control sequence ends at the first byte from '@' to '~'; digits and semicolons lie below that
// range.
constexpr std::uint8_t kFirstFinalByte = 0x40;
constexpr std::uint8_t kLastFinalByte = 0x7E;
constexpr std::uint8_t kEndOfFileMark = 0x1A;
// Cells the art skips over stay a space in light grey on black, the same colours a reset gives.
constexpr console::Cell kUnwrittenCell{' ', 7};
// Checked after each digit, so a number never exceeds 99999 while it is being read and cannot
// overflow an int.
constexpr int kMaxParameter = 9999;

// The SAUCE record: the last 128 bytes of the file, optionally preceded by a COMNT
// block of 64-byte comment lines.
constexpr std::size_t kSauceSize = 128;
// The identifier plus the version. The shorter kSauceId locates a record, so one with another
// version is reported and not mistaken for no record.
constexpr std::string_view kSauceSignature = "SAUCE00";
constexpr std::string_view kSauceId = "SAUCE";
// This and the offsets below count from the start of the record.
constexpr std::size_t kSauceVersionAt = 5;
constexpr std::size_t kSauceDataTypeAt = 94;
constexpr std::size_t kSauceFileTypeAt = 95;
constexpr std::size_t kSauceWidthAt = 96;
constexpr std::size_t kSauceLinesAt = 98;
constexpr std::size_t kSauceCommentsAt = 104;
constexpr std::uint8_t kCharacterDataType = 1;
constexpr std::uint8_t kLastCharacterFileType = 2;  // ASCII, ANSi, ANSiMation
constexpr std::string_view kCommentId = "COMNT";
constexpr std::size_t kCommentLineSize = 64;

// SGR codes name colours in ANSI order; console::SwapPcAndAnsiColourOrder gives the PC's.
constexpr int kBrightColours = 8;
// In the PC's colour order, as foreground_ and background_ are kept; only codes from the file need
// swapping.
constexpr int kDefaultForeground = 7;
constexpr int kDefaultBackground = 0;

enum SgrCode {
  kSgrReset = 0,
  kSgrBold = 1,
  kSgrBlink = 5,
  kSgrNormalIntensity = 22,
  kSgrBlinkOff = 25,
  kSgrFirstForeground = 30,
  kSgrLastForeground = 37,
  kSgrDefaultForeground = 39,
  kSgrFirstBackground = 40,
  kSgrLastBackground = 47,
  kSgrDefaultBackground = 49,
};

[[noreturn]] void Fail(const std::string& name, std::size_t offset, const std::string& what) {
  throw AnsiArtError(name + ":" + std::to_string(offset) + ": " + what);
}

// The length is compared first, so a text that would run past the end is simply not there and no
// byte outside the vector is read.
bool HoldsAt(const std::vector<std::uint8_t>& bytes, std::size_t at, std::string_view text) {
  return at + text.size() <= bytes.size() &&
         std::equal(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// The low byte comes first: 0x50 0x00 is 80. The caller must make sure that both bytes exist.
int LittleEndian16(const std::vector<std::uint8_t>& bytes, std::size_t at) { return bytes[at] | (bytes[at + 1] << 8); }

// What the SAUCE record says, and where the picture's own bytes end.
struct ArtLayout {
  // One past the last byte to play.
  std::size_t contentEnd = 0;
  int width = 0;
  int lines = 0;  // 0: as many as are written
};

// Keeps references only, so the bytes and the name must outlive the reader.
class SauceReader {
 public:
  SauceReader(const std::vector<std::uint8_t>& bytes, const std::string& name) : bytes_(bytes), name_(name) {}

  ArtLayout Read(int defaultWidth) const {
    // Without an end-of-file mark, find returns the end and the whole file counts as content.
    const std::size_t end =
        static_cast<std::size_t>(std::find(bytes_.begin(), bytes_.end(), kEndOfFileMark) - bytes_.begin());
    // The size test must come first: for a shorter file the unsigned subtraction would wrap
    // around.
    if (bytes_.size() < kSauceSize || !HoldsAt(bytes_, bytes_.size() - kSauceSize, kSauceId)) {
      RejectMisplacedRecord(end);
      return ArtLayout{end, defaultWidth, 0};
    }
    return ReadRecord(bytes_.size() - kSauceSize, end, defaultWidth);
  }

 private:
  // A record after the end-of-file mark that does not end the file was cut or padded.
  void RejectMisplacedRecord(std::size_t endMark) const {
    // Searching from the mark on leaves art alone that happens to spell the signature. In a file
    // without a mark the range is empty and nothing is found.
    const auto found = std::search(bytes_.begin() + static_cast<std::ptrdiff_t>(endMark), bytes_.end(),
                                   kSauceSignature.begin(), kSauceSignature.end());
    if (found == bytes_.end()) return;
    const std::size_t at = static_cast<std::size_t>(found - bytes_.begin());
    Fail(name_, at, "damaged SAUCE record: it is " + std::to_string(bytes_.size() - at) + " bytes long, not 128");
  }

  // Needs all 128 bytes from `record` on to be present, which Read has established; the fixed
  // offsets are then read without further checks.
  ArtLayout ReadRecord(std::size_t record, std::size_t endMark, int defaultWidth) const {
    if (!HoldsAt(bytes_, record, kSauceSignature))
      Fail(name_, record + kSauceVersionAt, "damaged SAUCE record: the version is not 00");
    if (bytes_[record + kSauceDataTypeAt] != kCharacterDataType)
      Fail(name_, record + kSauceDataTypeAt, "the SAUCE record is not for character art");
    if (bytes_[record + kSauceFileTypeAt] > kLastCharacterFileType)
      Fail(name_, record + kSauceFileTypeAt, "the SAUCE record is not for ANSI or ASCII art");
    // The earlier of the two wins. A file may lack the mark, or the byte may first turn up inside
    // the comments or the record, and neither of those may be drawn.
    ArtLayout layout{std::min(endMark, CommentStart(record)), LittleEndian16(bytes_, record + kSauceWidthAt),
                     LittleEndian16(bytes_, record + kSauceLinesAt)};
    // A width of 0 means the record does not say; lines may stay 0, which Paint resolves.
    if (layout.width == 0) layout.width = defaultWidth;
    // The limit has to hold before ArtPainter multiplies the width to size its grid.
    if (layout.width > kMaxArtWidth)
      Fail(name_, record + kSauceWidthAt,
           "the picture is " + std::to_string(layout.width) + " columns wide; at most " + std::to_string(kMaxArtWidth) +
               " are allowed");
    if (layout.lines > kMaxArtHeight)
      Fail(name_, record + kSauceLinesAt,
           "the picture has " + std::to_string(layout.lines) + " lines; at most " + std::to_string(kMaxArtHeight) +
               " are allowed");
    return layout;
  }

  // Gives the start of the comment block, or of the record itself when no comments are announced.
  std::size_t CommentStart(std::size_t record) const {
    const std::size_t lines = bytes_[record + kSauceCommentsAt];
    if (lines == 0) return record;
    // Two comment lines make 5 + 2 * 64 = 133 bytes, directly before the record.
    const std::size_t blockSize = kCommentId.size() + lines * kCommentLineSize;
    // A block larger than the space before the record is refused first, since record - blockSize
    // would wrap around.
    if (blockSize > record || !HoldsAt(bytes_, record - blockSize, kCommentId))
      Fail(name_, record + kSauceCommentsAt,
           "damaged SAUCE record: " + std::to_string(lines) + " comment lines announced but no COMNT block before it");
    return record - blockSize;
  }

  const std::vector<std::uint8_t>& bytes_;
  const std::string& name_;
};

// Plays the picture's bytes onto a grid of cells, the way ANSI.SYS draws them.
class ArtPainter {
 public:
  // The grid starts at the greatest height allowed, because without a line count the real height
  // is known only once everything has been played.
  ArtPainter(const std::vector<std::uint8_t>& bytes, const std::string& name, ArtLayout layout)
      : bytes_(bytes),
        name_(name),
        layout_(layout),
        cells_(static_cast<std::size_t>(layout.width * kMaxArtHeight), kUnwrittenCell) {}

  // Works once per painter: the cells are moved into the result and the cursor is left where the
  // art ended.
  ArtPicture Paint() {
    std::size_t at = 0;
    while (at < layout_.contentEnd) at = Step(at);
    const int height = layout_.lines != 0 ? layout_.lines : rowsWritten_;
    // Rows lie one after another, so shortening the vector drops just the rows below the picture.
    // Art that writes nothing and gives no line count ends with height 0 and no cells.
    cells_.resize(static_cast<std::size_t>(layout_.width * height));
    return ArtPicture{layout_.width, height, std::move(cells_)};
  }

 private:
  // Handles the byte at `at` and returns where the next one starts.
  std::size_t Step(std::size_t at) {
    const std::uint8_t byte = bytes_[at];
    if (byte == console::ascii::kEscape) return PlayEscape(at);
    if (byte == console::ascii::kCarriageReturn) {
      col_ = 0;
    } else if (byte == console::ascii::kLineFeed) {
      // A line feed also returns to the first column, so lines ending in LF alone and in CR LF are
      // drawn alike.
      col_ = 0;
      ++row_;
    } else {
      Put(byte, at);
    }
    return at + 1;
  }

  // The row is checked only when a character is drawn. The cursor may therefore rest below the
  // picture, as it does after the last line's line feed, without an error.
  void Put(std::uint8_t character, std::size_t at) {
    const int rowLimit = layout_.lines != 0 ? layout_.lines : kMaxArtHeight;
    if (row_ >= rowLimit)
      Fail(name_, at,
           layout_.lines != 0
               ? "a character below the " + std::to_string(layout_.lines) + " lines the SAUCE record gives"
               : "the picture is taller than " + std::to_string(kMaxArtHeight) + " rows");
    cells_[static_cast<std::size_t>(row_ * layout_.width + col_)] = console::Cell{character, Attribute()};
    // Only drawn characters raise the height; cursor moves and empty lines at the end do not.
    rowsWritten_ = std::max(rowsWritten_, row_ + 1);
    // The wrap happens at once, so col_ stays below the width for the next write. In an 80-column
    // picture a character at column 79 leaves the cursor at column 0 of the next row.
    if (++col_ == layout_.width) {
      col_ = 0;
      ++row_;
    }
  }

  // Bold is added here and not stored in the colour, so "1;31" and "31;1" give the same result:
  // red is 4 on the PC, and bold makes it 12.
  console::Attribute Attribute() const {
    return console::MakeAttribute(foreground_ + (bold_ ? kBrightColours : 0), background_, blink_);
  }

  // Reads one whole sequence, has Perform carry it out and returns the offset after its final
  // byte. Errors give the offset of the escape byte, not of the byte that failed.
  std::size_t PlayEscape(std::size_t start) {
    std::size_t at = start + 1;
    if (at >= layout_.contentEnd) Fail(name_, start, "unterminated escape sequence");
    if (bytes_[at] != kControlSequenceOpener) Fail(name_, start, "unknown escape sequence");
    ++at;
    const bool isPrivate = at < layout_.contentEnd && bytes_[at] == kPrivateMarker;
    if (isPrivate) ++at;
    // Starting with one zero means parameters[0] exists even for a sequence without numbers, and
    // ESC[m acts as a reset.
    std::vector<int> parameters{0};
    for (; at < layout_.contentEnd; ++at) {
      const std::uint8_t byte = bytes_[at];
      if (byte >= '0' && byte <= '9') {
        // "31;1m" builds 3, then 31; the separator opens a new 0, which becomes 1. A number left
        // out stays 0.
        parameters.back() = parameters.back() * 10 + (byte - '0');
        if (parameters.back() > kMaxParameter) Fail(name_, start, "a number too large in an escape sequence");
      } else if (byte == kParameterSeparator) {
        parameters.push_back(0);
      } else if (byte >= kFirstFinalByte && byte <= kLastFinalByte) {
        Perform(byte, isPrivate, parameters, start);
        return at + 1;
      } else {
        Fail(name_, start, "unknown escape sequence");
      }
    }
    Fail(name_, start, "unterminated escape sequence");
  }

  void Perform(std::uint8_t final, bool isPrivate, const std::vector<int>& parameters, std::size_t start) {
    // Editors switch terminal modes (line wrap, iCE colours) that change nothing here.
    if (isPrivate && (final == 'h' || final == 'l')) return;
    if (isPrivate) Fail(name_, start, "unknown escape sequence");
    // A missing or zero number counts as 1, so ESC[C and ESC[0C both move one column. The 'm' case
    // reads the raw list, where 0 has its own meaning.
    const int count = std::max(parameters[0], 1);
    switch (final) {
      case 'm':
        // Applied from left to right, so in "0;1;31" the reset comes before the bold and the
        // colour it would otherwise undo.
        for (int code : parameters) ApplySgr(code, start);
        return;
      case 'A': row_ = std::max(row_ - count, 0); return;
      // Down may stop one row past the grid, where Put refuses to draw; the column moves stay
      // within the width, because Put does not check col_.
      case 'B': row_ = std::min(row_ + count, kMaxArtHeight); return;
      case 'C': col_ = std::min(col_ + count, layout_.width - 1); return;
      case 'D': col_ = std::max(col_ - count, 0); return;
      case 'H':
      case 'f':
        // Positions in the file count from 1: "5;10H" goes to row 4, column 9, and a bare H to the
        // top left corner.
        row_ = std::min(count, kMaxArtHeight) - 1;
        col_ = std::min(parameters.size() > 1 ? std::max(parameters[1], 1) : 1, layout_.width) - 1;
        return;
      default: Fail(name_, start, std::string("unknown escape sequence ending in ") + static_cast<char>(final));
    }
  }

  void ApplySgr(int code, std::size_t start) {
    if (code >= kSgrFirstForeground && code <= kSgrLastForeground) {
      // Code 31 is ANSI colour 1, red, which becomes 4 in the PC's order.
      foreground_ = console::SwapPcAndAnsiColourOrder(code - kSgrFirstForeground);
    } else if (code >= kSgrFirstBackground && code <= kSgrLastBackground) {
      background_ = console::SwapPcAndAnsiColourOrder(code - kSgrFirstBackground);
    } else if (code == kSgrReset) {
      foreground_ = kDefaultForeground;
      background_ = kDefaultBackground;
      bold_ = blink_ = false;
    } else if (code == kSgrBold || code == kSgrNormalIntensity) {
      // One branch serves both codes: 1 switches bold on and 22 switches it off.
      bold_ = code == kSgrBold;
    } else if (code == kSgrBlink || code == kSgrBlinkOff) {
      blink_ = code == kSgrBlink;
    } else if (code == kSgrDefaultForeground) {
      foreground_ = kDefaultForeground;
    } else if (code == kSgrDefaultBackground) {
      background_ = kDefaultBackground;
    } else {
      Fail(name_, start, "unsupported colour code " + std::to_string(code));
    }
  }

  // Both refer to the caller's objects, which must live until Paint returns.
  const std::vector<std::uint8_t>& bytes_;
  const std::string& name_;
  const ArtLayout layout_;
  std::vector<console::Cell> cells_;
  int col_ = 0;
  // Can lie beyond the last row of the grid; Put tests it before using it as an index.
  int row_ = 0;
  int rowsWritten_ = 0;
  int foreground_ = kDefaultForeground;
  int background_ = kDefaultBackground;
  bool bold_ = false;
  bool blink_ = false;
};

}  // namespace

ArtPicture ParseAnsiArt(const std::vector<std::uint8_t>& bytes, const std::string& name, int defaultWidth) {
  // A bad default is refused even when the file's record would give its own width, so the outcome
  // does not depend on the file.
  if (defaultWidth < 1 || defaultWidth > kMaxArtWidth) Fail(name, 0, "the default width is out of range");
  return ArtPainter(bytes, name, SauceReader(bytes, name).Read(defaultWidth)).Paint();
}

ArtPicture ReadAnsiArt(const std::string& path, int defaultWidth) {
  // Binary mode keeps carriage returns and the end-of-file mark as they are, and makes the
  // reported offsets match the file.
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail(path, 0, std::string("cannot open the file: ") + std::strerror(errno));
  // The parentheses around the first iterator keep this line from being read as a function
  // declaration.
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) Fail(path, 0, std::string("cannot read the file: ") + std::strerror(errno));
  return ParseAnsiArt(bytes, path, defaultWidth);
}

}  // namespace picture_tools
