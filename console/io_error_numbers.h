// The numbers that name a failed file operation, and the one mapping from the host's
// errno values onto them.
#pragma once

#include <cstdint>

#include "console_host.h"

namespace console {

// 0 is success; below 100 a DOS error, 101 a short write, 150 + n DOS critical error n.
using IoErrorNumber = std::uint16_t;

constexpr IoErrorNumber kIoOk = 0;
constexpr IoErrorNumber kPathNotFound = 3;
constexpr IoErrorNumber kTooManyOpenFiles = 4;
constexpr IoErrorNumber kAccessDenied = 5;
constexpr IoErrorNumber kInvalidHandle = 6;
constexpr IoErrorNumber kNotEnoughMemory = 8;
constexpr IoErrorNumber kDiskWriteError = 101;
constexpr IoErrorNumber kDiskWriteProtected = 150;
constexpr IoErrorNumber kDriveNotReady = 152;
constexpr IoErrorNumber kGeneralFailure = 162;

// The number for a host error; 0 stays 0, and an error the table does not name is a
// general failure.
IoErrorNumber IoErrorNumberFor(HostError error);

}  // namespace console
