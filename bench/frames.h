// Whole screens as the terminal showed them, captured from the rig and compared with it.
#pragma once

#include "frame_file.h"
#include "terminal_rig.h"

namespace bench {

Frame CaptureFrame(const rig::TerminalRig& terminal);
bool ShowsFrame(const rig::TerminalRig& terminal, const Frame& frame);

}  // namespace bench
