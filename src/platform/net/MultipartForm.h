#pragma once
#include <string>
#include <vector>

#include "platform/net/Request.h"

namespace net {

// A multipart/form-data body (RFC 7578): the text fields in the order they were added, then
// the files in the order they were added. The content type of a file part is sent as given
// (the service expects some parts literally typed "file").
class MultipartForm {
public:
    // An empty boundary picks a random one (64 random bits; it cannot be guessed by whoever
    // writes the part contents). Tests pass their own to compare exact bytes.
    explicit MultipartForm(std::string boundary = {});

    void addField(std::string name, std::string value);
    void addFile(std::string name, std::string fileName, std::string contentType, std::string bytes);

    const std::string& boundary() const { return boundary_; }
    std::string contentType() const;  // "multipart/form-data; boundary=..."
    std::string body() const;

    // A POST of this form to `url`.
    Request request(std::string url) const;

private:
    struct Part {
        std::string name, fileName, contentType, bytes;
        bool isFile = false;
    };
    std::string boundary_;
    std::vector<Part> fields_;
    std::vector<Part> files_;
};

}  // namespace net
