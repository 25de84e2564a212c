/*
 * Turns the comment records of a post-detail reply into row data. dealItem reads one comment's
 * fields as texts, parses its ids, its like count and its liked flag, and prepares the markup as
 * emoji segments along with a copy folded to four lines. A reply target's name and text become one
 * "name:text" line folded to one line. commentRows collects the featured, hot and latest comments,
 * and postDetailPage adds the article and the comment count. Folding compares estimated widths
 * with the screen width less 98, times the allowed number of lines.
 */
#include "posts/CommentRecords.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "model/ReplyList.h"
#include "model/ReplyText.h"
#include "model/VidOraXiangQingCellData.h"
#include "model/VidoraAndShareData.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Text.h"
#include "platform/gfx/TextMeasurer.h"
#include "platform/ui/Device.h"

namespace posts {
namespace {

// lines is how many lines' width are allowed, reserve is the points kept free for the marker, and
// marker is appended where the text is cut.
struct FoldRule {
    double lines;
    double reserve;
    const char* marker;
};

// Keeps the first n UTF-16 units: a negative n counts as 0, and an n at or past the length returns
// the text unchanged. Example: "ab😀" is 4 units, and n = 3 would end on a high surrogate, so the
// result is "ab".
std::string firstUnits(const std::string& text, long n) {
    const std::u16string units = base::toU16(text);
    size_t count = static_cast<size_t>(std::max(0L, n));
    if (count >= units.size()) return text;
    // A cut never splits a pair.
    if (count > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) --count;
    return base::fromU16(std::u16string_view(units).substr(0, count));
}

std::optional<ext::EmojiSegments> fold(const std::optional<ext::EmojiSegments>& segments, const FoldRule& rule) {
    if (!segments) return std::nullopt;
    // Example: a 375-point-wide screen gives 277 for one line and 1108 for four.
    const double limit = (ui::Device::screenSize().width - 98) * rule.lines;
    ext::EmojiSegments out;
    double s = 0;
    for (const auto& seg : *segments) {
        // Kinds 1 and 2 count as fixed widths of 20 and 60. Segments of any other kind besides 0
        // take no width and are left out of the result.
        if (seg.kind == 1 || seg.kind == 2) {
            const double w = seg.kind == 2 ? 60 : 20;
            // A fixed-width segment that does not fit is replaced by the marker, which ends the
            // result.
            if (s + w + rule.reserve > limit) {
                out.push_back({rule.marker, 0});
                return out;
            }
            out.push_back(seg);
            s += w;
        } else if (seg.kind == 0) {
            const double w = labelWidthWithContent(seg.content);
            if (s + w + rule.reserve > limit) {
                // The width is that of the laid-out part: a longer text measures as its first
                // kMaxLaidOutUnits units.
                const double chars =
                    static_cast<double>(std::min(base::utf16Length(seg.content), gfx::kMaxLaidOutUnits));
                // Estimates how many units fit in proportion to the width left, less 2. Example:
                // limit 277, s 0, reserve 15, and a 524-wide text of 100 units give (262 / 524) ×
                // 100 − 2 = 48 units followed by "...".
                long n = static_cast<long>((limit - s - rule.reserve) / w * chars - 2);
                // A negative estimate keeps no text, only the marker.
                if (n <= 0) n = 0;
                out.push_back({firstUnits(seg.content, n) + rule.marker, 0});
                return out;
            }
            out.push_back(seg);
            s += w;
        }
    }
    return out;
}

// The integer reading of a text: leading blanks, a sign, then digits; no digits give 0.
int64_t integerOfText(const std::optional<std::string>& text) {
    if (!text) return 0;
    size_t i = 0;
    const std::string& t = *text;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n')) ++i;
    bool negative = false;
    // The sign is read once, and a sign with no digits after it still gives 0.
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int64_t value = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        if (value > (INT64_MAX - 9) / 10) break;  // stays at its largest rather than wrapping
        value = value * 10 + (t[i] - '0');
    }
    return negative ? -value : value;
}

// The flag reading of a text: true when it starts (after blanks, a sign and zeros) with
// Y, y, T, t or a digit 1 to 9.
bool flagOfText(const std::optional<std::string>& text) {
    // Examples: "007" is true, "-1" is true, "000" is false, and "0x" is false.
    if (!text) return false;
    size_t i = 0;
    const std::string& t = *text;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\n')) ++i;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
    while (i < t.size() && t[i] == '0') ++i;
    if (i >= t.size()) return false;
    const char c = t[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace

// A missing markup stays missing, and the segments are capped at the same unit count that the
// measuring uses.
std::optional<ext::EmojiSegments> getCommentDataWithCommentString(const std::optional<std::string>& markup) {
    if (!markup) return std::nullopt;
    // A row lays out no more than this of a comment, open or folded.
    return ext::segmentsFromCommentMarkup(*markup, gfx::kMaxLaidOutUnits);
}

std::optional<ext::EmojiSegments> getOneLineDataWith(const std::optional<ext::EmojiSegments>& segments) {
    return fold(segments, {1, 15, "..."});
}

std::optional<ext::EmojiSegments> getFourLineDataWith(const std::optional<ext::EmojiSegments>& segments) {
    // The larger reserve of 80 leaves room for the longer marker "...[双击展开]".
    return fold(segments, {4, 80, "...[双击展开]"});
}

double labelWidthWithContent(std::string_view text) {
    return gfx::TextMeasurer::current()->singleLineSize(text, gfx::Font::system(14)).width;
}

// Missing fields become empty texts and zero numbers. Every row starts folded (bOpen false).
std::shared_ptr<VidOraXiangQingCellData> dealItem(const nlohmann::json& comment, int type) {
    auto d = std::make_shared<VidOraXiangQingCellData>();
    const auto text = [&comment](const char* key) { return model::replyText(comment, key); };
    d->iUserA_ID = integerOfText(text("user_id"));
    d->strNameA = text("nickname");
    d->strImgUserAURL = text("path_square");
    d->strCommentAContent = text("content");
    d->strCommentAContentData = getCommentDataWithCommentString(d->strCommentAContent);
    d->strCommentAContentDataFourLines = getFourLineDataWith(d->strCommentAContentData);
    d->iCommentA_ID = integerOfText(text("comment_id"));
    d->strTime = text("createtime");
    d->strNameB = text("to_nickname");
    d->strCommentBContent = text("to_content");
    // The reply line is built only when both the target's name and text are non-empty; otherwise
    // its segment fields keep their defaults.
    if (d->strNameB && !d->strNameB->empty() && d->strCommentBContent && !d->strCommentBContent->empty()) {
        d->strCommentBContentData = getCommentDataWithCommentString(*d->strNameB + ":" + *d->strCommentBContent);
        d->strCommentBContentDataOneLine = getOneLineDataWith(d->strCommentBContentData);
    }
    d->iCommentB_ID = integerOfText(text("to_comment_id"));
    d->iCount = integerOfText(text("like_count"));
    d->bIsLike = flagOfText(text("is_liked"));
    d->type = type;
    d->bOpen = false;
    return d;
}

CommentRows commentRows(const nlohmann::json& result) {
    CommentRows rows;
    const nlohmann::json& featured = base::valueForKey(result, "comment");
    // The featured comment is read only when "comment" is an object, and hot and latest rows keep
    // the reply's order.
    if (featured.is_object()) rows.featured = dealItem(featured, VidOraXiangQingCellData::kTypeFeatured);
    model::forEachDictionary(base::valueForKey(result, "hot_comment"), [&rows](const nlohmann::json& c) {
        rows.hot.push_back(dealItem(c, VidOraXiangQingCellData::kTypeComment));
    });
    model::forEachDictionary(base::valueForKey(result, "last_comment"), [&rows](const nlohmann::json& c) {
        rows.latest.push_back(dealItem(c, VidOraXiangQingCellData::kTypeComment));
    });
    return rows;
}

PostDetailPage postDetailPage(const nlohmann::json& reply, int64_t signedInUserId) {
    const nlohmann::json& result = base::valueForKey(reply, "result");
    PostDetailPage page;
    page.article = VidoraAndShareData::fromPostDetail(base::valueForKey(result, "article"), signedInUserId);
    page.comments = commentRows(result);
    // The count stays as text, and is "" when the reply has none.
    page.commentCount = model::replyText(result, "comment_count").value_or("");
    return page;
}

}  // namespace posts
