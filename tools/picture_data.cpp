// picture_data: turns an ANSI art file into compiled-in picture data.
//
//   picture_data <mode> <input.ans> <output-stem> <namespace> <symbol>
//
// writes <output-stem>.h and <output-stem>.cpp. Modes:
//   raw       an 80-column picture as ScreenImage-layout bytes, 160 a row
//   crunched  an 80-column picture as a crunched stream (a console::CrunchedImage)
//   wide      a 160 x 25 picture as the nine 80 x 25 screens that scroll across it,
//             10 columns apart
// A file it cannot use fails with "file:offset: what was wrong" on standard error.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ansi_art.h"
#include "colours.h"
#include "crunch_encoder.h"
#include "screen.h"

namespace {

// Five arguments plus the program's own name in argv[0].
constexpr int kArgumentCount = 6;
constexpr int kUsageExitCode = 2;
constexpr int kFailureExitCode = 1;
constexpr int kWideColumns = 160;
constexpr int kWindowStep = 10;
// The first window starts at column 1 and each next one 10 further on, so (160 - 80) / 10 + 1
// gives 9; the last starts at 81 and ends exactly at column 160.
constexpr int kWindowCount = (kWideColumns - console::kColumns) / kWindowStep + 1;
constexpr int kBytesPerLine = 16;
// The encoder drops row ends and trailing rows made of this cell, so a crunched stream draws the
// picture right only over a screen cleared to the same character and attribute.
constexpr console::Cell kClearedCell{' ', console::kLightGreyOnBlack};

// A failure the converter reports as one line and a non-zero exit.
class ConversionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// main fills the fields by position from argv, so their order must stay that of the command line.
struct Request {
  std::string mode;
  std::string input;
  std::string stem;
  std::string nameSpace;
  std::string symbol;
};

// The generated files' two parts: the declaration and the data.
struct Generated {
  // Goes into the header alone; the .cpp gets these includes through it.
  std::string includes;
  std::string declaration;
  std::string definition;
  // Size of the picture data itself, for the closing message, not the length of the generated
  // text.
  std::size_t byteCount = 0;
};

// The width must match exactly, while the height may run from minHeight to a full screen. WideData
// passes the full height as minHeight, and the message then names one number instead of a range.
void RequireSize(const Request& request, const picture_tools::ArtPicture& picture, int width, int minHeight) {
  if (picture.width == width && picture.height >= minHeight && picture.height <= console::kRows) return;
  const std::string rows = minHeight == console::kRows
                               ? std::to_string(minHeight)
                               : std::to_string(minHeight) + " to " + std::to_string(console::kRows);
  throw ConversionError(request.input + ": mode " + request.mode + " needs a picture " + std::to_string(width) +
                        " columns wide and " + rows + " rows high, not " + std::to_string(picture.width) + " x " +
                        std::to_string(picture.height));
}

std::string ByteList(const std::vector<std::uint8_t>& bytes, const std::string& indent) {
  std::ostringstream out;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    // A line break comes before bytes 0, 16, 32 and so on, so the list opens on a fresh line after
    // the caller's brace. The cast makes the stream print a number; a uint8_t would come out as a
    // character. The comma after the last byte is legal in an initializer.
    out << (at % kBytesPerLine == 0 ? "\n" + indent : " ") << static_cast<int>(bytes[at]) << ',';
  }
  return out.str();
}

void AppendCell(std::vector<std::uint8_t>& bytes, console::Cell cell) {
  bytes.push_back(cell.character);
  bytes.push_back(cell.attribute);
}

// Takes an 80-column slice starting at the 1-based firstCol, 160 bytes a row. The caller must keep
// firstCol + 79 within the picture's width: At does not check, and a larger column would read from
// the next row.
std::vector<std::uint8_t> ScreenBytes(const picture_tools::ArtPicture& picture, int firstCol) {
  std::vector<std::uint8_t> bytes;
  for (int row = 1; row <= picture.height; ++row)
    for (int col = firstCol; col < firstCol + console::kColumns; ++col) AppendCell(bytes, picture.At(col, row));
  return bytes;
}

Generated RawData(const Request& request, const picture_tools::ArtPicture& picture) {
  RequireSize(request, picture, console::kColumns, 1);
  const std::vector<std::uint8_t> bytes = ScreenBytes(picture, 1);
  const std::string type = "std::array<std::uint8_t, " + std::to_string(bytes.size()) + ">";
  // The array's size follows the picture's height: 10 rows make 1600 bytes, 25 rows 4000. The type
  // is therefore spelled the same in the declaration and the definition, and both files must be
  // regenerated together.
  return Generated{"#include <array>\n#include <cstdint>\n", "extern const " + type + " " + request.symbol + ";\n",
                   "const " + type + " " + request.symbol + " = {" + ByteList(bytes, "    ") + "\n};\n", bytes.size()};
}

Generated CrunchedData(const Request& request, const picture_tools::ArtPicture& picture) {
  RequireSize(request, picture, console::kColumns, 1);
  // Rows need no slicing here, since RequireSize has made sure that the picture is exactly as wide
  // as the screen the encoder works on. A picture made wholly of cleared cells gives an empty
  // stream, written as an array of size 0.
  const std::vector<std::uint8_t> bytes = picture_tools::EncodeCrunchedImage(picture.cells, kClearedCell);
  const std::string count = std::to_string(bytes.size());
  const std::string stream = request.symbol + "Bytes";
  // The bytes stay private to the generated .cpp under the symbol's name plus "Bytes"; other code
  // sees just the CrunchedImage, which is built from their address and count. The array must be
  // defined first, and its static storage keeps the pointer valid.
  return Generated{"#include \"crunched_image.h\"\n", "extern const console::CrunchedImage " + request.symbol + ";\n",
                   "namespace {\nconstexpr std::array<std::uint8_t, " + count + "> " + stream + " = {" +
                       ByteList(bytes, "    ") + "\n};\n}  // namespace\n\nconst console::CrunchedImage " +
                       request.symbol + "{" + stream + ".data(), " + count + "};\n",
                   bytes.size()};
}

Generated WideData(const Request& request, const picture_tools::ArtPicture& picture) {
  RequireSize(request, picture, kWideColumns, console::kRows);
  const std::string type = "std::array<console::ScreenImage, " + std::to_string(kWindowCount) + ">";
  std::string windows;
  // Neighbouring windows share 70 columns, stored again in each: window 3 covers columns 31 to
  // 110, window 4 columns 41 to 120. Nine windows of 4000 bytes take 36000, against 8000 for the
  // picture itself, and each can be shown as a ready screen.
  for (int window = 0; window < kWindowCount; ++window) {
    windows += "\n    // window " + std::to_string(window) + ": picture columns " +
               std::to_string(window * kWindowStep + 1) + " to " +
               std::to_string(window * kWindowStep + console::kColumns) + "\n    {" +
               ByteList(ScreenBytes(picture, window * kWindowStep + 1), "        ") + "\n    },";
  }
  return Generated{"#include <array>\n\n#include \"screen.h\"\n", "extern const " + type + " " + request.symbol + ";\n",
                   "const " + type + " " + request.symbol + " = {{" + windows + "\n}};\n",
                   static_cast<std::size_t>(kWindowCount * console::kScreenBytes)};
}

// Runs after the picture is read and before anything is written, so an unknown mode or a wrong
// size leaves existing outputs untouched.
Generated Convert(const Request& request, const picture_tools::ArtPicture& picture) {
  if (request.mode == "raw") return RawData(request, picture);
  if (request.mode == "crunched") return CrunchedData(request, picture);
  if (request.mode == "wide") return WideData(request, picture);
  throw ConversionError("unknown mode " + request.mode + " (raw, crunched or wide)");
}

// Written beside the target and renamed over it, so a failed run leaves no half file
// that the build would take for finished.
void WriteWhole(const std::string& path, const std::string& text) {
  // Keeping the temporary in the target's directory keeps the rename within one file system.
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffer, so a write that fails only then, as on a full disk, still shows
    // in the check below. The destructor would swallow that error.
    out.close();
    if (!out) throw ConversionError(temporary + ": cannot write: " + std::strerror(errno));
  }
  std::error_code error;
  // The error_code form does not throw on a failed rename, which lets the failure be reported with
  // the target's path in front.
  std::filesystem::rename(temporary, path, error);
  if (error) throw ConversionError(path + ": cannot replace: " + error.message());
}

std::string Banner(const Request& request) {
  // Only the file name is used, so the output is the same whatever directory the input was given
  // from.
  return "// Generated by picture_data from " + std::filesystem::path(request.input).filename().string() +
         "; edit the picture, not this file.\n";
}

void WriteOutputs(const Request& request, const Generated& generated) {
  // Both files land in the same directory, so the include needs no path: stem "gen/title" writes
  // gen/title.h and gen/title.cpp, and the latter includes "title.h".
  const std::string headerName = std::filesystem::path(request.stem).filename().string() + ".h";
  WriteWhole(request.stem + ".h", Banner(request) + "#pragma once\n\n" + generated.includes + "\nnamespace " +
                                      request.nameSpace + " {\n\n" + generated.declaration + "\n}  // namespace " +
                                      request.nameSpace + "\n");
  // Including the header is needed for linkage as well as types: a const object at namespace scope
  // is local to its file unless an extern declaration comes before it.
  WriteWhole(request.stem + ".cpp",
             Banner(request) + "#include \"" + headerName + "\"\n\n#include <array>\n#include <cstdint>\n\nnamespace " +
                 request.nameSpace + " {\n\n" + generated.definition + "\n}  // namespace " + request.nameSpace + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != kArgumentCount) {
    std::cerr << "usage: picture_data raw|crunched|wide <input.ans> <output-stem> <namespace> <symbol>\n";
    return kUsageExitCode;
  }
  const Request request{argv[1], argv[2], argv[3], argv[4], argv[5]};
  try {
    // The default width of 80 applies here, so a picture for wide mode needs a SAUCE record giving
    // 160 columns; without one RequireSize rejects it.
    const picture_tools::ArtPicture picture = picture_tools::ReadAnsiArt(request.input);
    const Generated generated = Convert(request, picture);
    WriteOutputs(request, generated);
    // Reached only once both files are in place.
    std::cout << request.input << ": " << request.symbol << ": " << generated.byteCount << " bytes\n";
  } catch (const std::exception& error) {
    // Catches the reader's and the encoder's exceptions as well as ConversionError, since all
    // derive from std::exception; the non-zero exit lets a build stop here.
    std::cerr << error.what() << '\n';
    return kFailureExitCode;
  }
  return 0;
}
