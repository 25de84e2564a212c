#include <gtest/gtest.h>

#include "platform/net/MultipartForm.h"

namespace {

TEST(MultipartForm, TextFieldsInOrderThenFilesWithTheirOwnTypes) {
    net::MultipartForm form("XyZ");
    form.addFile("uploadfile", "uploadfile.jpeg", "file", std::string("\xff\xd8\0\x01", 4));
    form.addField("data", "{\"title\":\"标题\"}");
    form.addField("a\"b", "line1\r\nline2");
    const std::string expected =
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"data\"\r\n\r\n"
        "{\"title\":\"标题\"}\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"a%22b\"\r\n\r\n"
        "line1\r\nline2\r\n"
        "--XyZ\r\n"
        "Content-Disposition: form-data; name=\"uploadfile\"; filename=\"uploadfile.jpeg\"\r\n"
        "Content-Type: file\r\n\r\n" +
        std::string("\xff\xd8\0\x01", 4) +
        "\r\n"
        "--XyZ--\r\n";
    EXPECT_EQ(form.body(), expected);
    auto request = form.request("http://h/app/post_singlepic2");
    EXPECT_EQ(request.method, net::Method::Post);
    EXPECT_EQ(request.body, expected);
    ASSERT_EQ(request.headers.size(), 1u);
    EXPECT_EQ(request.headers[0].second, "multipart/form-data; boundary=XyZ");
}

TEST(MultipartForm, RandomBoundariesDifferAndHeaderTextCannotBreakLines) {
    EXPECT_NE(net::MultipartForm().boundary(), net::MultipartForm().boundary());
    net::MultipartForm form("B");
    form.addFile("f", "a\r\nb.jpg", "image/jpeg\r\nX-Evil: 1", "x");
    EXPECT_NE(form.body().find("filename=\"a%0D%0Ab.jpg\"\r\nContent-Type: image/jpegX-Evil: 1\r\n"), std::string::npos);
}

}  // namespace
