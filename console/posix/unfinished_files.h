// The temporary files being written, kept where a fatal signal's handler can still remove
// them: their names sit in fixed places filled before the file exists, so the handler reads
// them without allocating and a crash in the middle of a save leaves no hidden file behind.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string_view>

#include "console_host.h"

namespace console::posix {

using UnfinishedFilePlace = std::size_t;

// Creates a new file of that name for writing, never an existing one and never through a
// link, and records it until ForgetUnfinishedFile. ENAMETOOLONG when the name cannot be a
// file name, EMFILE when every place is taken.
HostError CreateUnfinishedFile(std::string_view name, mode_t mode, int& fd, UnfinishedFilePlace& place);
const char* UnfinishedFileName(UnfinishedFilePlace place);
// The file has been renamed into place or removed: the place is free again.
void ForgetUnfinishedFile(UnfinishedFilePlace place);

// Removes every file still recorded. Async-signal-safe: atomic loads and unlink only, for
// the handler of a signal that ends the process.
void RemoveUnfinishedFiles() noexcept;

}  // namespace console::posix
