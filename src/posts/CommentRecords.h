#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ext/EmojiText.h"

struct VidOraXiangQingCellData;
struct VidoraAndShareData;

// Comment records as the post detail and the contest-work screens build them: the wire
// markup read into segments and the two folds, worked out once per comment and callable
// without a screen.
namespace posts {

// The comment wire markup as a segment list, read as far as a row shows it (the laid-out part
// of a text, see gfx::kMaxLaidOutUnits); no text gives no list.
std::optional<ext::EmojiSegments> getCommentDataWithCommentString(const std::optional<std::string>& markup);

// The list cut to about one line of the comment width (ending in "..." when cut), or to
// about four lines (ending in "...[双击展开]"). An estimate from single-line widths; no list
// gives no list.
std::optional<ext::EmojiSegments> getOneLineDataWith(const std::optional<ext::EmojiSegments>& segments);
std::optional<ext::EmojiSegments> getFourLineDataWith(const std::optional<ext::EmojiSegments>& segments);

// The width a one-line label in the 14-pt system font needs for `text`.
double labelWidthWithContent(std::string_view text);

// One comment object of a reply as a row record of `type` (1 featured, 3 any other).
std::shared_ptr<VidOraXiangQingCellData> dealItem(const nlohmann::json& comment, int type);

// The comment rows of a detail page's "result" (a post's or a contest entry's), made on the
// worker that read the reply: the featured comment ("comment" when it is an object, type 1),
// the hot ones ("hot_comment") and the latest ones ("last_comment"), objects only, in order.
struct CommentRows {
    std::shared_ptr<VidOraXiangQingCellData> featured;
    std::vector<std::shared_ptr<VidOraXiangQingCellData>> hot;
    std::vector<std::shared_ptr<VidOraXiangQingCellData>> latest;
};
CommentRows commentRows(const nlohmann::json& result);

// A page of a post's detail ("show_article_detail"), made on the worker that read the reply:
// the post's own row (the own-post rule for `signedInUserId`, the user signed in when the page
// was asked for), its comment rows and "comment_count" as text ("" when missing).
struct PostDetailPage {
    std::shared_ptr<VidoraAndShareData> article;
    CommentRows comments;
    std::string commentCount;
};
PostDetailPage postDetailPage(const nlohmann::json& reply, int64_t signedInUserId);

}  // namespace posts
