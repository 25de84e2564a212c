/*
 * Builds one request shape for pictures (escaped address, 20 MiB body cap, may be resent) and
 * sends it in three ways: with the raw reply, decoded, or blocking.
 */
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

TransferHandle fetchDecodedPicture(HttpClient& client, std::string_view address,
                                   std::function<void(const gfx::Image& picture)> completion) {
    // The decoding runs in the reading callback, not on the main thread. Only the returned task,
    // which holds the picture, runs on the main thread.
    return client.sendReading(pictureRequest(address), [completion = std::move(completion)](Response response) {
        gfx::Image picture;
        // Any failure or non-2xx status leaves the image empty, and the completion still gets
        // called with it.
        if (response.ok2xx()) picture = gfx::Image::fromData(std::string_view(response.body));
        return std::function<void()>([completion, picture = std::move(picture)] {
            if (completion) completion(picture);
        });
    });
}

Response fetchPictureSynchronously(HttpClient& client, std::string_view address) {
    return client.sendSynchronously(pictureRequest(address));
}

}  // namespace net
