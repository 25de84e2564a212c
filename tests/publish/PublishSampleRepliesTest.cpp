// The local sample service answers the publish forms from these files; they must read as a
// publication and a kept save record.
#include <fstream>
#include <sstream>

#include "publish/ShareUtil.h"
#include "service/RequestShape.h"
#include "service/ServiceTestFixture.h"
#include "platform/base/SourceTree.h"

namespace {

// Reads a whole sample reply file from resources/sample under the source tree root into a string.
std::string publishSample(const std::string& name) {
    std::ifstream in(base::sourceTreeRoot().string() + "/resources/sample/" + name + ".json");
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each of the three actions is answered with its sample file as it is and then driven through
// ShareUtil. The publication must carry a positive article id, the save record must read as true,
// and the theme list must not be empty.
TEST_F(ServiceTest, SampleRepliesPublishAPostAndKeepTheSaveRecord) {
    service.reply("add_mult_article", test::FakeReply::text(publishSample("add_mult_article")));
    service.reply("save_article_record", test::FakeReply::text(publishSample("save_article_record")));
    service.reply("get_theme_list", test::FakeReply::text(publishSample("get_theme_list")));

    // The operation reports through success and failure callbacks; value is checked before use
    // because the run may end without one.
    auto post = test::runOperation<ShareUtil::Published>([](auto s, auto f) {
        ShareUtil::manyPictureUpload("样例", 0, 31, std::vector<gfx::Image>{}, true, 0, s, f);
    });
    ASSERT_TRUE(post.value);
    EXPECT_GT(post.value->articleId, 0);

    auto saved = test::runOperation<bool>([](auto s, auto f) { ShareUtil::saveArticleRecordSuccess(s, f); });
    EXPECT_EQ(saved.value, true);

    auto themes = test::runOperation<std::vector<std::shared_ptr<ThemeList>>>(
        [](auto s, auto f) { ShareUtil::getThemeListSuccess(s, f); });
    ASSERT_TRUE(themes.value);
    EXPECT_FALSE(themes.value->empty());
}

}  // namespace
