#pragma once
#include <string>

namespace media {

// What the library, the album and the camera report when something fails: a code and a text
// a screen can show as the error's description.
struct Error {
    int code = 0;
    std::string description;
};

enum ErrorCode : int {
    kErrorUnknown = -1,
    kErrorAccessUserDenied = -3311,      // photo library: the person said no
    kErrorAccessRestricted = -3312,      // photo library: not allowed on this system
    kErrorDataUnavailable = -3310,       // the picture is gone or unreadable
    kErrorInvalidData = -3302,           // bytes that are not a picture
    kErrorWriteFailed = -3304,           // the album could not be written
    kErrorCaptureNotRunning = -11803,    // camera: the session was not started
    kErrorCaptureNoSource = -11814,      // camera: nothing to take pictures from
};

}  // namespace media
