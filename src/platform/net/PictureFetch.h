#pragma once
#include <cstddef>
#include <string_view>

#include "platform/net/HttpClient.h"

namespace net {

// Raw fetches of a picture at any http(s) address, afresh from the network (never from the
// image cache). The address is escaped first (escapeUrl, which leaves an escaped address as
// it is), so a reply's address with blanks or Chinese still loads. Any status reaches the
// caller with its body; decoding decides what is a picture.
inline constexpr size_t kMaxPictureBytes = size_t{20} << 20;

Request pictureRequest(std::string_view address);
TransferHandle fetchPicture(HttpClient& client, std::string_view address, HttpClient::Completion completion);
// Worker threads only (see HttpClient::sendSynchronously).
Response fetchPictureSynchronously(HttpClient& client, std::string_view address);

// The synchronous-transfer request shape: GET, no whole-transfer limit, gives up after
// `noProgressSeconds` without progress (and the same connect limit). Any status with its body
// comes back as bytes.
Request syncRequest(std::string url, double noProgressSeconds = 10.0);

}  // namespace net
