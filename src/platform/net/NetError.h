#pragma once
#include <string>

namespace net {

// Why a transfer failed. Kept apart from the HTTP status: a reply with status 500 is a reply,
// a connection that never answered is an error.
enum class ErrorCode {
    InvalidUrl,          // unparseable, or holds control characters, blanks or raw non-ASCII
    UnsupportedScheme,   // anything but http and https, for the request and every redirect
    InvalidRequest,      // a header name or value that would break the request
    CannotFindHost,
    CannotConnect,
    TimedOut,            // the whole-transfer limit or the connect limit
    NoProgress,          // nothing moved for the request's no-progress limit
    ConnectionLost,      // dropped before the reply was complete
    ProtocolError,       // the reply is not HTTP (a garbage status line, a broken header)
    SecureConnectionFailed,
    BodyTooLarge,        // the reply (a header line, all headers or the body) exceeds its size
                         // cap, or replies in flight together would exceed the memory budget
    ContentTypeRefused,  // the reply's content type is not one the request accepts
    TooManyRedirects,
    HttpStatus,          // a request style that treats a non-2xx status as a failure
    DestinationExists,   // download target already there and overwrite not asked for
    FileError,           // download file could not be written or moved into place
    Cancelled,
    WrongThread,         // blocking transfer asked for on the main thread
    Other,
};

struct NetError {
    ErrorCode code = ErrorCode::Other;
    std::string message;  // never holds headers or cookies
    int curlCode = 0;     // the library's own code when it reported the failure, else 0
};

const char* errorCodeName(ErrorCode code);

}  // namespace net
