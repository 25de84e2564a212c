/*
 * Turns added fields and files into one multipart/form-data body only when body() or request() is
 * called, fields first and then files, each list in the order it was added. The boundary is fixed
 * when the form is made, so contentType() and every body built from the form name the same one.
 * Part names and file names are escaped inside their quotes, and control bytes are dropped from
 * the content type and the boundary.
 */
#include "platform/net/MultipartForm.h"

#include <random>

namespace net {
namespace {

// Quotes and line breaks in a part's name or file name are escaped the way browsers do.
std::string multipartQuoted(const std::string& text) {
    // "a\"b" gives "a%22b", so a quote in a name cannot close the quoted value early; other bytes,
    // non-ASCII included, pass as they are.
    std::string out;
    for (char c : text) {
        if (c == '"') {
            out += "%22";
        } else if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out += c;
        }
    }
    return out;
}

// Drops every byte below 0x20 and the byte 0x7f, so a value cannot break its header line; bytes
// from 0x80 up are kept.
std::string multipartHeaderValue(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7f) out += static_cast<char>(c);
    }
    return out;
}

std::string multipartRandomBoundary() {
    std::random_device device;
    // Default-constructed, the distribution spans every 64-bit value.
    std::uniform_int_distribution<uint64_t> pick;
    static const char kHex[] = "0123456789abcdef";
    uint64_t bits = pick(device);
    std::string boundary = "Boundary+";
    // Sixteen hex digits, four bits each, taken from the lowest bits up, give the form "Boundary+"
    // followed by 16 lowercase hex digits.
    for (int i = 0; i < 16; ++i) boundary += kHex[(bits >> (i * 4)) & 15];
    return boundary;
}

}  // namespace

MultipartForm::MultipartForm(std::string boundary)
    : boundary_(boundary.empty() ? multipartRandomBoundary() : multipartHeaderValue(boundary)) {}

void MultipartForm::addField(std::string name, std::string value) {
    fields_.push_back(Part{std::move(name), {}, {}, std::move(value), false});
}

void MultipartForm::addFile(std::string name, std::string fileName, std::string contentType, std::string bytes) {
    files_.push_back(Part{std::move(name), std::move(fileName), std::move(contentType), std::move(bytes), true});
}

std::string MultipartForm::contentType() const { return "multipart/form-data; boundary=" + boundary_; }

std::string MultipartForm::body() const {
    std::string out;
    auto append = [&](const Part& part) {
        out += "--" + boundary_ + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + multipartQuoted(part.name) + "\"";
        if (part.isFile) {
            // A file part gets a filename and a Content-Type line; a field part ends its one
            // header line here instead.
            out += "; filename=\"" + multipartQuoted(part.fileName) + "\"\r\n";
            out += "Content-Type: " + multipartHeaderValue(part.contentType) + "\r\n";
        } else {
            out += "\r\n";
        }
        // The blank line ends the part's headers; the raw bytes follow, then a CRLF before the
        // next delimiter.
        out += "\r\n";
        out += part.bytes;
        out += "\r\n";
    };
    for (const auto& part : fields_) append(part);
    for (const auto& part : files_) append(part);
    // The closing delimiter has two trailing dashes, and it is written even when the form has no
    // parts.
    out += "--" + boundary_ + "--\r\n";
    return out;
}

Request MultipartForm::request(std::string url) const {
    Request request;
    request.method = Method::Post;
    request.url = std::move(url);
    request.body = body();
    // setHeader replaces any Content-Type already present, so the header always names this form's
    // boundary.
    request.setHeader("Content-Type", contentType());
    return request;
}

}  // namespace net
