#include "io_error_numbers.h"

#include <array>
#include <cerrno>

namespace console {

namespace {

struct ErrorMapping {
  HostError hostError;
  IoErrorNumber number;
};

// clang-format off
constexpr std::array kErrorMappings = {
    ErrorMapping{ENOENT, kPathNotFound},
    ErrorMapping{ENOTDIR, kPathNotFound},
    ErrorMapping{ENAMETOOLONG, kPathNotFound},  // the name cannot be a path here
    ErrorMapping{ELOOP, kPathNotFound},         // nor can one that loops through links
    ErrorMapping{EINVAL, kPathNotFound},        // a file system that refuses a character of the name
    ErrorMapping{EMFILE, kTooManyOpenFiles},
    ErrorMapping{ENFILE, kTooManyOpenFiles},
    ErrorMapping{EACCES, kAccessDenied},
    ErrorMapping{EPERM, kAccessDenied},
    ErrorMapping{EISDIR, kAccessDenied},
    ErrorMapping{ETXTBSY, kAccessDenied},       // the file is a running program
    ErrorMapping{EEXIST, kAccessDenied},        // no free name for the new file
    ErrorMapping{EBADF, kInvalidHandle},
    ErrorMapping{ENOMEM, kNotEnoughMemory},
    ErrorMapping{ENOSPC, kDiskWriteError},
    ErrorMapping{EFBIG, kDiskWriteError},
    ErrorMapping{EDQUOT, kDiskWriteError},
    ErrorMapping{EROFS, kDiskWriteProtected},
    ErrorMapping{ENXIO, kDriveNotReady},
    ErrorMapping{ENODEV, kDriveNotReady},
    ErrorMapping{EIO, kGeneralFailure},
    ErrorMapping{EPIPE, kGeneralFailure},       // the reader of a pipe has gone: not the disk's fault
};
// clang-format on

}  // namespace

IoErrorNumber IoErrorNumberFor(HostError error) {
  if (error == 0) return kIoOk;
  for (const ErrorMapping& mapping : kErrorMappings)
    if (mapping.hostError == error) return mapping.number;
  return kGeneralFailure;
}

}  // namespace console
