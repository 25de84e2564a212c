#include <gtest/gtest.h>

#include <thread>

#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/ShareSheetView.h"
#include "platform/ext/StandInSharing.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace ext_sharing_test {

struct Share : ::testing::Test, ext::ShareDelegate {
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>(gfx::Rect(0, 0, 375, 667));
    std::shared_ptr<ext::StandInSharing> sharing = std::make_shared<ext::StandInSharing>();
    std::shared_ptr<Share> self{this, [](Share*) {}};
    std::vector<ext::ShareResponse> finished;
    int closed = 0;
    const std::vector<std::string> platforms = {"wxsession", "wxtimeline", "sina", "qzone"};

    void didFinishGetUMSocialDataInViewController(const ext::ShareResponse& r) override { finished.push_back(r); }
    void didCloseUIViewController() override { ++closed; }

    void SetUp() override {
        window->makeKeyAndVisible();
        ext::Sharing::install(sharing);
        base::Settings::shared().setString("analyticsAppKey", "5f1e2d3c4b5a69788796a5b4");
    }
    ext::ShareSheetRequest request(bool withDelegate = true) {
        ext::ShareSheetRequest r;
        r.appKey = base::Settings::shared().shareAppKey();
        r.shareText = "你要分享的文字";
        r.shareImage = gfx::Image::filled(58, 58, gfx::Color::red());
        r.shareImageName = "58.png";
        r.platforms = platforms;
        if (withDelegate) {
            r.delegate = self;
            r.hasDelegate = true;
        }
        return r;
    }
    void tap(const std::shared_ptr<ui::View>& view) {
        window->layoutIfNeeded();
        const gfx::Point p = view->convertRectToView(view->bounds(), nullptr).center();
        window->touchBegan(p);
        window->touchEnded(p);
    }
};

TEST_F(Share, TheSheetListsThePlatformsInOrderAndSendsWhatWasSetAfterIt) {
    sharing->setFinishToast(true, ext::kShareToastCenter);
    sharing->presentSnsIconSheetView(nullptr, request());
    auto sheet = sharing->currentSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->platforms(), platforms);
    EXPECT_EQ(sheet->superview().get(), window.get());

    // The screen fills the per-platform data after presenting; the picture lands from a fetch
    // on another thread.
    auto& data = sharing->data();
    data.setWechatMessageType(ext::kShareWechatMessageImage);
    for (const char* p : {"wxsession", "wxtimeline", "qzone"}) {
        data.setUrl(p, "http://127.0.0.1/share/article.html?article_id=15");
        data.setTitle(p, "标题");
        data.setText(p, "生活除了诗和远方，还有脑洞大开的Zingbo！");
    }
    data.setText("sina", "#标题#@zingbo 生活除了诗和远方http://127.0.0.1/share/article.html?article_id=15");
    std::thread fetch([&data] {
        for (const char* p : {"wxsession", "wxtimeline", "qzone", "sina"}) {
            data.setImage(p, gfx::Image::filled(640, 480, gfx::Color::blue()));
        }
    });
    fetch.join();

    sharing->setAnswer(ext::kShareResponseSuccess);
    tap(sheet->buttonForPlatform("wxtimeline"));
    EXPECT_TRUE(finished.empty()) << "the platform answers on a later turn";
    base::RunLoop::main().runUntilIdle();
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].responseCode, 200);
    EXPECT_EQ(finished[0].platform, "wxtimeline");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sheet->superview(), nullptr);

    ASSERT_EQ(sharing->sent().size(), 1u);
    const auto& sent = sharing->sent()[0];
    EXPECT_EQ(sent.content.title, "标题");
    EXPECT_EQ(sent.content.url, "http://127.0.0.1/share/article.html?article_id=15");
    EXPECT_EQ(sent.content.image.pixelWidth(), 640) << "the fetched picture replaced 58.png";
    EXPECT_EQ(sent.wechatMessageType, 2);
    EXPECT_EQ(sharing->finishToastPosition(), 1000003);
    const auto calls = ext::CallLog::shared().texts();
    EXPECT_EQ(calls[1],
              "share.presentSnsIconSheetView(appKey=<shareAppKey>, shareText=你要分享的文字, shareImage=58.png, "
              "platforms=wxsession,wxtimeline,sina,qzone, delegate=YES)");
    EXPECT_FALSE(ext::CallLog::shared().contains("5f1e2d3c4b5a69788796a5b4"));
}

TEST_F(Share, WithoutAnAnswerSharingIsNotAvailableAndCancelSendsNothing) {
    struct Case {
        const char* name;
        const char* platform;  // nullptr: cancel
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"not available", "sina", {ext::kShareResponseFailed}},
        {"cancelled", nullptr, {}},
    };
    for (const auto& c : cases) {
        finished.clear();
        closed = 0;
        sharing->presentSnsController(window.get(), request());
        auto sheet = sharing->currentSheet();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->style(), ext::ShareSheetStyle::List);
        sharing->data().setText("sina", "微博的文字");
        tap(c.platform ? std::static_pointer_cast<ui::View>(sheet->buttonForPlatform(c.platform)) : sheet->cancelButton());
        base::RunLoop::main().runUntilIdle();
        std::vector<int> codes;
        for (const auto& f : finished) {
            codes.push_back(f.responseCode);
        }
        EXPECT_EQ(codes, c.codes) << c.name;
        EXPECT_EQ(closed, 1) << c.name;
    }
    ASSERT_EQ(sharing->sent().size(), 1u);
    EXPECT_EQ(sharing->sent()[0].content.text, "微博的文字");
    EXPECT_EQ(sharing->sent()[0].content.image.pixelWidth(), 58) << "the sheet's own picture";

    // A new sheet starts from its own text and picture, not the last share's data.
    sharing->presentSnsController(nullptr, request(false));
    EXPECT_EQ(sharing->data().content("sina").text, "你要分享的文字");
}

TEST_F(Share, OnlyItsOwnReturnAddressIsHandled) {
    sharing->setAppKey(base::Settings::shared().shareAppKey());
    EXPECT_TRUE(sharing->handleOpenURL("sina.5f1e2d3c4b5a69788796a5b4://response?x=1"));
    EXPECT_FALSE(sharing->handleOpenURL("sina.000000000000000000000000://response"));
    EXPECT_FALSE(sharing->handleOpenURL("garbage"));
}

}  // namespace ext_sharing_test
