#pragma once
#include <cstddef>
#include <functional>
#include <string_view>

#include "platform/gfx/Image.h"

#include "platform/net/HttpClient.h"

namespace net {

// Raw fetches of a picture at any http(s) address, afresh from the network (never from the
// image cache). The address is escaped first (escapeUrl, which leaves an escaped address as
// it is), so a reply's address with blanks or Chinese still loads. Any status reaches the
// caller with its body; decoding decides what is a picture.
inline constexpr size_t kMaxPictureBytes = size_t{20} << 20;

Request pictureRequest(std::string_view address);
TransferHandle fetchPicture(HttpClient& client, std::string_view address, HttpClient::Completion completion);
// The same, decoded on a pool worker (PictureUse::Shown, at its own size): `completion` gets the
// picture on the main thread, or an empty one when the fetch failed, the status was not 2xx or
// the bytes are no picture. A 16-MP picture costs the main thread nothing but the hand-over.
TransferHandle fetchDecodedPicture(HttpClient& client, std::string_view address,
                                   std::function<void(const gfx::Image& picture)> completion);
// Worker threads only (see HttpClient::sendSynchronously).
Response fetchPictureSynchronously(HttpClient& client, std::string_view address);

}  // namespace net
