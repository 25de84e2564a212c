/*
 * Gives each error code a printable name for logs and messages, spelled exactly like its
 * enumerator.
 */
#include "platform/net/NetError.h"

namespace net {

const char* errorCodeName(ErrorCode code) {
    // Every enumerator has its own case here and there is no default, so a code added to the enum
    // needs a case added here as well.
    switch (code) {
        case ErrorCode::InvalidUrl: return "InvalidUrl";
        case ErrorCode::UnsupportedScheme: return "UnsupportedScheme";
        case ErrorCode::InvalidRequest: return "InvalidRequest";
        case ErrorCode::CannotFindHost: return "CannotFindHost";
        case ErrorCode::CannotConnect: return "CannotConnect";
        case ErrorCode::TimedOut: return "TimedOut";
        case ErrorCode::NoProgress: return "NoProgress";
        case ErrorCode::ConnectionLost: return "ConnectionLost";
        case ErrorCode::ProtocolError: return "ProtocolError";
        case ErrorCode::SecureConnectionFailed: return "SecureConnectionFailed";
        case ErrorCode::BodyTooLarge: return "BodyTooLarge";
        case ErrorCode::ContentTypeRefused: return "ContentTypeRefused";
        case ErrorCode::TooManyRedirects: return "TooManyRedirects";
        case ErrorCode::HttpStatus: return "HttpStatus";
        case ErrorCode::DestinationExists: return "DestinationExists";
        case ErrorCode::FileError: return "FileError";
        case ErrorCode::Cancelled: return "Cancelled";
        case ErrorCode::WrongThread: return "WrongThread";
        case ErrorCode::Other: return "Other";
    }
    // Reached only by a value outside the enumerators, such as an integer cast to ErrorCode; it is
    // named like Other.
    return "Other";
}

}  // namespace net
