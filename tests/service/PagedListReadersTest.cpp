// The readers of the paged lists' pages: rows come only as a list. A page whose rows are
// missing or not a list is a failed page (the list asks it again), never an empty one (which
// would end the list, or advance past a page of rows never read).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/BlackListData.h"
#include "model/FansListCountData.h"
#include "model/PersonMessageCountData.h"
#include "model/VidOraArticleInfo.h"
#include "model/VidoraAndShareData.h"
#include "model/WorkDetailData.h"
#include "platform/base/RunLoop.h"
#include "service/ZPApiForActivity.h"
#include "service/ZpApiForHomeUtil.h"
#include "service/ZpApiUtil.h"
#include "ServiceTestFixture.h"

namespace paged_list_readers_test {

using nlohmann::json;

// One reader: its action, the "result" of a page with one row, and how to start it so that
// `done(true)` runs for a page read and `done(false)` for a failure.
struct Reader {
    const char* name;
    const char* action;
    json onePage;
    std::function<void(std::function<void(bool)> done)> start;
};

const std::vector<Reader>& readers() {
    static const json post = {{"article_id", 7}, {"id", 7}, {"user_id", 7}};
    static const std::vector<Reader> all = {
        {"user posts", "list_user_article", json::array({post}),
         [](auto done) {
             ZpApiUtil::getList_user_article(0, 7, VidoraAndShareData::kOwnCenter, [done](auto) { done(true); },
                                             [done](const auto&) { done(false); });
         }},
        {"black list", "list_user_blacklist", json::array({post}),
         [](auto done) { ZpApiUtil::getBlackList(0, [done](auto) { done(true); }, [done](const auto&) { done(false); }); }},
        {"messages", "get_message", json::array({post}),
         [](auto done) { ZpApiUtil::getMessageListTask(0, [done](auto) { done(true); }, [done](const auto&) { done(false); }); }},
        {"new fans", "get_fans", json::array({post}),
         [](auto done) { ZpApiUtil::getFansChangeListTask(0, [done](auto) { done(true); }, [done](const auto&) { done(false); }); }},
        {"own and friends' posts", "list_my_article", json::array({post}),
         [](auto done) {
             ZpApiForHomeUtil::listMyAndFriendsVidOraTask(1, [done](auto) { done(true); }, [done](const auto&) { done(false); });
         }},
        {"elite feed posts", "list_singlepic2", json::array({post}),
         [](auto done) {
             ZpApiForHomeUtil::homeEliteGroupTask(
                 1, [done](auto posts, auto, auto) { done(posts.has_value()); }, [done](const auto&) { done(false); });
         }},
        {"activity entries", "list_hd_article", json{{"list", json::array({post})}},
         [](auto done) {
             ZPApiForActivity::ActivityWorkListWithHd_id(12, 1, 0, [done](auto) { done(true); }, [done](const auto&) { done(false); });
         }},
        {"awarded entries", "list_huodong_awards", json::array({post}),
         [](auto done) {
             ZPApiForActivity::RewardWorkListWithHd_id(12, 1, [done](auto, auto) { done(true); }, [done](const auto&) { done(false); });
         }},
    };
    return all;
}

class PagedListReadersTest : public ServiceTest {
protected:
    // Whether `reader` read a page answered with `result` (or with no "result" when null).
    bool reads(const Reader& reader, const json& result) {
        json reply = {{"status", true}, {"error", nullptr}};
        if (!result.is_null()) reply["result"] = result;
        service.reply(reader.action, test::FakeReply::json(reply.dump()));
        std::optional<bool> read;
        reader.start([&read](bool ok) { read = ok; });
        EXPECT_TRUE(base::RunLoop::main().runUntil([&] { return read.has_value(); }));
        base::RunLoop::main().runUntilIdle();
        return read.value_or(false);
    }
};

TEST_F(PagedListReadersTest, RowsThatAreNotAListMakeAFailedPage) {
    for (const auto& reader : readers()) {
        SCOPED_TRACE(reader.name);
        EXPECT_TRUE(reads(reader, reader.onePage));
        // An empty page is a page read.
        EXPECT_TRUE(reads(reader, reader.onePage.is_array() ? json::array() : json{{"list", json::array()}}));
        const json notALists[] = {json(), json::object(), json("7"), json(7)};
        for (const auto& rows : notALists) {
            SCOPED_TRACE(rows.dump());
            EXPECT_FALSE(reads(reader, reader.onePage.is_array() ? rows : json{{"list", rows}}));
        }
    }
    // Entries whose "result" has no list at all, as an older reply shape had it.
    EXPECT_FALSE(reads(readers()[6], json::array({{{"article_id", 7}}})));
}

}  // namespace paged_list_readers_test
