#include "platform/net/PictureFetch.h"

#include "platform/net/Url.h"

namespace net {

Request pictureRequest(std::string_view address) {
    Request request;
    request.url = escapeUrl(address);
    request.maxBodyBytes = kMaxPictureBytes;
    request.mayResend = true;  // a read
    return request;
}

TransferHandle fetchPicture(HttpClient& client, std::string_view address, HttpClient::Completion completion) {
    return client.send(pictureRequest(address), std::move(completion));
}

Response fetchPictureSynchronously(HttpClient& client, std::string_view address) {
    return client.sendSynchronously(pictureRequest(address));
}

}  // namespace net
