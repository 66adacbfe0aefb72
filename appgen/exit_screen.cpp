/*
 * Puts up the exit picture on a cleared screen, parks the cursor on row 15 so that later output
 * starts below it, and ends the process through EndProgram with code 0, so control does not return
 * to the caller.
 */
#include "pictures/exit_screen.h"

#include <tuple>
#include <type_traits>

#include "generator.h"

namespace appgen {

namespace {

constexpr std::uint8_t kCursorColumnAfterExit = 1;
constexpr std::uint8_t kCursorRowAfterExit = 15;  // below the picture's eleven rows
constexpr std::size_t kExitPictureRows = 11;

static_assert(std::tuple_size_v<std::remove_cvref_t<decltype(ExitScreenPicture)>> ==
                  kExitPictureRows * console::kRowBytes,
              "the exit picture is rows 1 to 11 of a screen");

}  // namespace

void Generator::ShowExitScreen() {
  Screen.ClearScreen();
  Screen.PutScreenImage(ExitScreenPicture.data(), static_cast<std::uint16_t>(ExitScreenPicture.size()));
  Screen.GotoXY(kCursorColumnAfterExit, kCursorRowAfterExit);
  Screen.EndProgram(0);
}

}  // namespace appgen
