// The cursor shape control: the shape found at start, the four modes, and the shape
// given back at every end.
#include "cursor_shape.h"

#include <gtest/gtest.h>

#include "console.h"
#include "scripted_host.h"

namespace {

using console::CursorShapeControl;
using testing_support::ScriptedHost;

// Runs a CursorShapeControl on a console over a ScriptedHost and reads the resulting shape from
// the host. The video mode and start shape are set on the host before InitConsole and Initialise,
// because Initialise records the shape to give back later. The tests then set modes, change the
// video mode or end the program, and compare host.cursorShape.
struct Module {
  explicit Module(std::uint8_t videoMode, std::uint16_t startShape) {
    host.videoMode = videoMode;
    host.startShape = startShape;
    screen.InitConsole();
    cursor.Initialise();
  }
  // Each member is built from the one above it, so the declaration order must stay.
  ScriptedHost host;
  console::Console screen{host};
  CursorShapeControl cursor{screen};
};

TEST(CursorShape, ModesGiveTheirShapesInColourAndMonochrome) {
  struct Case {
    std::uint8_t videoMode;
    std::uint8_t mode;
    std::uint16_t expected;
  };
  // clang-format off
  const Case cases[] = {
      {3, 0, 0x0607}, {7, 0, 0x0C0D}, {3, 1, 0x0007}, {7, 1, 0x000D},
      {3, 2, 0x2000}, {7, 2, 0x2000}, {3, 3, 0x0105}, {7, 3, 0x0105},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The start shape 0x0105 differs from every shape of modes 0 to 2, so only mode 3, which gives
    // the start shape back, can produce it.
    Module module(c.videoMode, 0x0105);
    module.cursor.SetCursorMode(c.mode);
    EXPECT_EQ(module.host.cursorShape, c.expected) << "video mode " << int(c.videoMode) << ", mode " << int(c.mode);
  }
}

TEST(CursorShape, ModesAboveThreeLeaveTheCursorAlone) {
  for (int mode : {4, 5, 200, 255}) {
    Module module(3, 0x0607);
    // Mode 2 first moves the shape away from the start shape, so an ignored mode can be told from
    // one that restores 0x0607.
    module.cursor.SetCursorMode(2);
    module.cursor.SetCursorMode(static_cast<std::uint8_t>(mode));
    EXPECT_EQ(module.host.cursorShape, 0x2000) << mode;
  }
}

TEST(CursorShape, TheStartShapeIsCorrectedOnlyForTheMonochromeUnderline) {
  struct Case {
    std::uint8_t videoMode;
    std::uint16_t read;
    std::uint16_t recorded;
  };
  // The whole 16-bit value counts: in video mode 7, 0x0607 becomes 0x0C0D while 0xC607 is kept as
  // read.
  const Case cases[] = {
      {3, 0x0607, 0x0607}, {7, 0x0607, 0x0C0D}, {7, 0x0B0C, 0x0B0C}, {3, 0x2607, 0x2607}, {7, 0xC607, 0xC607}};
  for (const Case& c : cases) {
    Module module(c.videoMode, c.read);
    EXPECT_EQ(module.cursor.StartupCursorShape, c.recorded) << std::hex << c.read;
  }
}

TEST(CursorShape, ModesFollowTheVideoModeAtEachCall) {
  Module module(3, 0x0607);
  module.cursor.SetCursorMode(0);
  EXPECT_EQ(module.host.cursorShape, 0x0607);
  // Changed after Initialise, so mode 1 must look at the video mode again to give 0x000D and not
  // 0x0007.
  module.host.videoMode = 7;
  module.cursor.SetCursorMode(1);
  EXPECT_EQ(module.host.cursorShape, 0x000D);
  module.cursor.SetCursorMode(3);
  EXPECT_EQ(module.host.cursorShape, 0x0607) << "the start shape stays as recorded";
}

TEST(CursorShape, EveryEndGivesBackTheShapeFoundAtStart) {
  for (std::uint16_t start : {std::uint16_t{0x0607}, std::uint16_t{0x2000}, std::uint16_t{0x0007}}) {
    Module normal(3, start);
    normal.cursor.SetCursorMode(2);
    EXPECT_EQ(ScriptedHost::Run([&] { normal.screen.EndProgram(0); }), 0);
    EXPECT_EQ(normal.host.cursorShape, start);

    Module broken(3, start);
    broken.cursor.SetCursorMode(2);
    // The break is waiting before ReadKey is called, which then ends the program with code 255.
    broken.host.TypeBreak();
    EXPECT_EQ(ScriptedHost::Run([&] { broken.screen.ReadKey(); }), 255);
    EXPECT_EQ(broken.host.cursorShape, start);
  }
  Module mono(7, 0x0607);
  mono.cursor.SetCursorMode(2);
  ScriptedHost::Run([&] { mono.screen.EndProgram(0); });
  // The corrected shape comes back, not the 0x0607 that was read.
  EXPECT_EQ(mono.host.cursorShape, 0x0C0D);
}

}  // namespace
