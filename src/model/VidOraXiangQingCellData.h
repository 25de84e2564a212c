#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ext/EmojiText.h"

// One comment row of the post detail (and of the contest-work screens): comment A and, when it
// replies to one, the quoted comment B. Texts are parsed and folded once, when the record is
// built; the rows only show and measure the ready lists. The fold state (bOpen) lives here so
// that it survives row reuse.
struct VidOraXiangQingCellData {
    static constexpr int kTypeFeatured = 1;
    static constexpr int kTypeComment = 3;

    int64_t iUserA_ID = 0;
    std::optional<std::string> strNameA;
    std::optional<std::string> strImgUserAURL;
    std::optional<std::string> strCommentAContent;  // wire markup as received
    std::optional<ext::EmojiSegments> strCommentAContentData;
    std::optional<ext::EmojiSegments> strCommentAContentDataFourLines;
    int64_t iCommentA_ID = 0;
    std::optional<std::string> strTime;  // "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> strNameB;
    std::optional<std::string> strCommentBContent;
    // "%@:%@" of strNameB and strCommentBContent; absent when either is missing or empty.
    std::optional<ext::EmojiSegments> strCommentBContentData;
    std::optional<ext::EmojiSegments> strCommentBContentDataOneLine;
    int64_t iCommentB_ID = 0;
    int64_t iCount = 0;
    bool bIsLike = false;
    int32_t type = kTypeComment;
    bool bOpen = false;
};
