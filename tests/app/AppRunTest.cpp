#include "AppFixture.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>

#include "activities/H5ViewController.h"
#include "app/AppRun.h"
#include "app/AppRunOptions.h"
#include "app/AppRunSignIn.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/gfx/DecodeBudget.h"
#include "platform/gfx/Image.h"
#include "platform/gfx/Jpeg.h"
#include "platform/gfx/Png.h"
#include "platform/store/ZipArchive.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewController.h"
#include "sample-service/SampleService.h"
#include "stickers/detail/GRExpressionDetailCollectionViewController.h"
#include "support/TestEnv.h"
#include "usercenter/screens/UserCentreHost.h"

namespace app_run_test {

using Detail = GRExpressionDetailCollectionViewController;

std::vector<std::string> appRunPictures(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A picture file's bytes: the tour writes each picture with one lossless encoder, so two files
// are the same bytes exactly when they are the same picture.
std::string appRunFileBytes(const std::filesystem::path& file) {
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) return {};
    std::string bytes(size, '\0');
    std::ifstream(file, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

struct AppRun : AppTest {};

constexpr size_t kNoTabBar = static_cast<size_t>(-1);

// Which tab a screen picture (750 × 1334) shows selected in its tab bar: the bar is the
// light 98-pixel strip at the bottom with an item on each fifth, grey ones and the selected
// one in the coral tint (the centre one is the coral create button whatever is selected).
// kNoTabBar when no such bar is drawn.
size_t appRunSelectedTabInPicture(const gfx::Image& picture) {
    if (picture.pixelWidth() != 750 || picture.pixelHeight() != 1334) return kNoTabBar;
    const int top = 1334 - 98, item = 150;
    size_t selected = kNoTabBar;
    for (int tab = 0; tab < 5; ++tab) {
        int light = 0, coral = 0, all = 0;
        for (int y = top + 4; y < 1334; y += 2) {
            for (int x = tab * item + 4; x < (tab + 1) * item - 4; x += 2) {
                const gfx::Color c = picture.colorAt(x, y);
                ++all;
                if (c.r > 0.8f && c.g > 0.8f && c.b > 0.8f) ++light;
                if (c.r > 0.8f && c.g < 0.65f && c.b < 0.6f) ++coral;
            }
        }
        if (light < all / 2) return kNoTabBar;  // no bar under this item
        // The centre item is the coral create button, selected or not.
        if (tab != 2 && coral > 20) {
            if (selected != kNoTabBar) return kNoTabBar;
            selected = static_cast<size_t>(tab);
        }
    }
    return selected;
}

// The share of the pixels in rows [top, bottom) of a picture that stand out from the start of
// their row (text, pictures): none where the rows are one flat colour, dimmed or not.
double appRunDrawnShare(const gfx::Image& picture, int top, int bottom) {
    int drawn = 0, all = 0;
    for (int y = top; y < std::min(bottom, picture.pixelHeight()); y += 3) {
        const gfx::Color ground = picture.colorAt(0, y);
        for (int x = 0; x < picture.pixelWidth(); x += 3) {
            const gfx::Color c = picture.colorAt(x, y);
            ++all;
            if (std::fabs(c.r - ground.r) + std::fabs(c.g - ground.g) + std::fabs(c.b - ground.b) > 0.15f) ++drawn;
        }
    }
    return all > 0 ? static_cast<double>(drawn) / all : 0;
}

// The filled share of the check-in progress bar in a picture of the first-generation topic
// page (its header's bar: light, filled in blue to cyan), on the bar's middle row; the picture
// at any scale of the 375-point screen.
double appRunCheckInProgress(const gfx::Image& picture) {
    if (picture.pixelWidth() % 375 != 0) return -1;
    const int scale = picture.pixelWidth() / 375;
    int filled = 0, bar = 0;
    for (int x = 50 * scale; x < 280 * scale; ++x) {
        const gfx::Color c = picture.colorAt(x, 205 * scale / 2);
        if (c.r > 0.99f && c.g > 0.99f && c.b > 0.99f) continue;
        ++bar;
        if (c.r < 0.6f && c.g > 0.6f && c.b > 0.8f) ++filled;
    }
    return bar > 0 ? static_cast<double>(filled) / bar : -1;
}

// The run's camera and library folders hold copies of the sample photos, as ./dev run fills them.
void appRunSamplePhotos() {
    const auto photos = base::Settings::shared().resourcesRoot() / "sample-photos";
    const auto camera = test::tempDir() / "camera", library = test::tempDir() / "Pictures";
    std::filesystem::create_directories(camera);
    std::filesystem::create_directories(library);
    for (const auto& album : std::filesystem::directory_iterator(photos)) {
        if (!album.is_directory()) continue;
        std::filesystem::copy(album.path(), library / album.path().filename(), std::filesystem::copy_options::recursive);
        for (const auto& photo : std::filesystem::directory_iterator(album.path())) {
            std::filesystem::copy_file(photo.path(), camera / photo.path().filename());
        }
    }
    base::Settings::shared().setString("cameraFolder", camera.string());
    base::Settings::shared().setString("libraryFolder", library.string());
}

TEST_F(AppRun, OpenAndInputOptionsAreReadOrRefusedInOneLine) {
    struct Case {
        std::vector<std::string> arguments;
        const char* error;  // "" when the screen is made
        int64_t expPackID;
    };
    const Case cases[] = {
        {{"--open", "Main/ProtocolViewController"}, "", 0},
        {{"--open", "GRStoryboard/grExpressionDetailCollectionViewController", "--input", "expPackID=12", "--input",
          "fromFlag=1"},
         "",
         12},
        {{"--open", "ForgetPassWordVC"}, "", 0},
        {{"--open", "ForgetPassWordVC", "--input", "phone=13800000000"}, "ForgetPassWordVC takes no input phone as an integer", 0},
        // A screen that takes a text is handed one that looks like a number by saying so.
        {{"--open", "Main/H5ViewController", "--input", "strBanner_id=5"},
         "Main/H5ViewController takes no input strBanner_id as an integer",
         0},
        {{"--open", "Main/H5ViewController", "--input", "strBanner_id=text:5", "--input", "title=text:@home"}, "", 0},
        {{"--open", "Main/NoSuchScreen"}, "unknown screen: Main/NoSuchScreen", 0},
        {{"--open", "NoSuchInterfaceFile"}, "unknown screen: NoSuchInterfaceFile", 0},
        {{"--open", "GRStoryboard/grExpressionDetailCollectionViewController", "--input", "colour=red"},
         "GRStoryboard/grExpressionDetailCollectionViewController takes no input colour as a text",
         0},
        {{"--open", "GRStoryboard/grExpressionDetailCollectionViewController", "--input", "expPackID=yes"},
         "GRStoryboard/grExpressionDetailCollectionViewController takes no input expPackID as a text",
         0},
        {{"--open", "GRStoryboard/grExpressionDetailCollectionViewController", "--input", "expPackID=99999999999999999999"},
         "--input expPackID: bad number: 99999999999999999999 (out of range)",
         0},
        {{"--input", "expPackID=1"}, "--input expPackID=1 comes before any --open", 0},
        {{"--open", "Main/ProtocolViewController", "--input", "=1"}, "--input =1: write KEY=VALUE", 0},
        {{"--open"}, "--open needs STORYBOARD/IDENTIFIER or an interface file's name", 0},
        {{"--open", "Main/"}, "--open Main/: write STORYBOARD/IDENTIFIER", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        std::string error;
        auto options = app::AppRunOptions::parse(c.arguments, &error);
        std::shared_ptr<ui::ViewController> screen;
        if (options) {
            ASSERT_EQ(options->open.size(), 1u);
            screen = app::makeOpenScreen(options->open.front(), &error);
        }
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(screen != nullptr, std::string(c.error).empty());
        if (screen && c.arguments.size() > 1 && c.arguments[1] == "ForgetPassWordVC") {
            EXPECT_EQ(std::string(screen->typeName()), "ForgetPassWordVC");
        }
        if (auto detail = std::dynamic_pointer_cast<Detail>(screen)) {
            EXPECT_EQ(detail->expPackID, c.expPackID);
            EXPECT_EQ(detail->fromFlag, 1);
        }
        if (auto page = std::dynamic_pointer_cast<H5ViewController>(screen)) {
            EXPECT_EQ(page->strBanner_id, "5");
            EXPECT_EQ(page->title(), "@home");
        }
    }
    // --help says how to write a text that looks like a number.
    const std::string usage = app::AppRunOptions::usage();
    EXPECT_NE(usage.find("text:VALUE"), std::string::npos) << usage;
    EXPECT_NE(usage.find("KEY=text:5"), std::string::npos) << usage;
}

TEST_F(AppRun, InputValuesAreFlagsNumbersOrTexts) {
    struct Case {
        const char* text;
        std::any value;
    };
    const Case cases[] = {
        {"12", int64_t{12}},     {"-3", int64_t{-3}}, {"1.5", 1.5},          {"true", true},
        {"false", false},        {"abc", std::string("abc")}, {"\"12\"", std::string("12")}, {"12x", std::string("12x")},
        {"", std::string()},     {"2016-01-02", std::string("2016-01-02")},
        // The text form: whatever follows "text:" as it is.
        {"text:5", std::string("5")}, {"text:-1.5", std::string("-1.5")}, {"text:true", std::string("true")},
        {"text:@photo.png", std::string("@photo.png")}, {"text:", std::string()}, {"text:text:a", std::string("text:a")},
        {"text:\"q\"", std::string("\"q\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = app::AppRunOptions::parseValue(c.text, nullptr);
        ASSERT_TRUE(value);
        ASSERT_EQ(value->type(), c.value.type());
        if (auto* i = std::any_cast<int64_t>(&c.value)) {
            EXPECT_EQ(std::any_cast<int64_t>(*value), *i);
        }
        if (auto* d = std::any_cast<double>(&c.value)) {
            EXPECT_EQ(std::any_cast<double>(*value), *d);
        }
        if (auto* b = std::any_cast<bool>(&c.value)) {
            EXPECT_EQ(std::any_cast<bool>(*value), *b);
        }
        if (auto* s = std::any_cast<std::string>(&c.value)) {
            EXPECT_EQ(std::any_cast<std::string>(*value), *s);
        }
    }
    std::string error;
    auto exponent = app::AppRunOptions::parseValue("1e999", &error);
    ASSERT_TRUE(exponent);
    EXPECT_EQ(exponent->type(), typeid(std::string)) << "only plain digits are numbers";
    EXPECT_FALSE(app::AppRunOptions::parseValue("-99999999999999999999", &error));
    EXPECT_EQ(error, "bad number: -99999999999999999999 (out of range)");

    // "@FILE" hands over a picture; a file that is no picture ends the run with its name.
    const auto picture = test::tempDir() / "photo.png";
    const auto png = gfx::Png::encode(gfx::Image(gfx::Bitmap::create(3, 2)));
    std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    auto image = app::AppRunOptions::parseValue("@" + picture.string(), &error);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->type(), typeid(gfx::Image));
    EXPECT_EQ(std::any_cast<gfx::Image>(*image).bitmap()->width(), 3);
    const auto notPicture = test::tempDir() / "notes.txt";
    std::ofstream(notPicture) << "x";
    EXPECT_FALSE(app::AppRunOptions::parseValue("@" + notPicture.string(), &error));
    EXPECT_EQ(error, "not a picture: " + notPicture.string());
}

TEST_F(AppRun, AHeadlessRunWithOpenWritesThatScreensPictureAndUnknownNamesEndTheRun) {
    const auto folder = test::tempDir() / "shots";
    std::filesystem::create_directories(folder);
    // A picture of an earlier run goes; the folder's other files stay.
    std::ofstream(folder / "old-stop.png") << "x";
    std::ofstream(folder / "notes.txt") << "mine";
    std::ofstream(folder / ".screenshots") << "old-stop.png\n../notes.txt\nnotes.txt\n";
    EXPECT_EQ(app::runApplication({"--headless", "--screenshots", folder.string(), "--open", "Main/ProtocolViewController",
                                   "--open", "Main/ProtocolViewController"}),
              0);
    const auto names = appRunPictures(folder);
    EXPECT_EQ(names, (std::vector<std::string>{".screenshots", "first.png", "guide.png", "notes.txt",
                                               "open-Main-ProtocolViewController-2.png", "open-Main-ProtocolViewController.png",
                                               "tab-1.png", "tab-2.png", "tab-3.png", "tab-4.png", "tab-5.png", "welcome-1.png",
                                               "welcome-2.png", "welcome-3.png", "welcome-4.png"}));
    EXPECT_EQ(gfx::Image::fromFile(folder / "open-Main-ProtocolViewController.png").pixelWidth(), 750);
    EXPECT_NE(appRunFileBytes(folder / "open-Main-ProtocolViewController.png"), appRunFileBytes(folder / "tab-5.png"));

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--headless", "--open", "Main/NoSuchScreen"},
          std::vector<std::string>{"--headless", "--open", "Main/ProtocolViewController", "--input", "page=1"}}) {
        EXPECT_EQ(app::runApplication(arguments), 2) << arguments.back();
    }
}

// A screen that notes, as it appears, which screens opened before it are still alive.
struct OpenProbe : ui::ViewController {
    static inline std::vector<std::weak_ptr<ui::ViewController>> made;
    static inline std::vector<size_t> aliveAtAppearance;
    void viewDidAppear(bool) override {
        size_t alive = 0;
        for (const auto& earlier : made) {
            if (earlier.lock().get() == this) break;
            alive += !earlier.expired();
        }
        aliveAtAppearance.push_back(alive);
    }
};

// A run that opens screens by `--open` lets each one go once the next step has dismissed it:
// nothing of the run holds an opened screen after it has been shown.
TEST_F(AppRun, AScreenOpenedByNameIsFreedOnceDismissed) {
    OpenProbe::made.clear();
    OpenProbe::aliveAtAppearance.clear();
    ui::ScreenRegistry::shared().registerScreen("Test", "OpenProbe", [] {
        auto probe = std::make_shared<OpenProbe>();
        OpenProbe::made.push_back(probe);
        return probe;
    });
    const auto folder = test::tempDir() / "shots";
    ASSERT_EQ(app::runApplication({"--headless", "--signed-out", "--screenshots", folder.string(), "--open", "Test/OpenProbe",
                                   "--open", "Test/OpenProbe", "--open", "Test/OpenProbe"}),
              0);
    ASSERT_EQ(OpenProbe::made.size(), 3u);
    EXPECT_EQ(OpenProbe::aliveAtAppearance, (std::vector<size_t>{0, 0, 0}))
        << "a screen opened before and dismissed was still held when the next one appeared";
    for (const auto& probe : OpenProbe::made) EXPECT_TRUE(probe.expired());
}

// The sample service in-process, with the sample folder the app's runs use.
struct SignedInRun : AppRun {
    void SetUp() override {
        AppRun::SetUp();
        sample = std::make_unique<sample::SampleService>(
            sample::ServiceOptions{base::Settings::shared().resourcesRoot() / "sample", {}, "127.0.0.1", 0, [](const std::string&) {}});
        ASSERT_TRUE(sample->start().ok());
        base::Settings::shared().setString("serviceBaseAddress", sample->appBase());
    }
    void TearDown() override {
        AppRun::TearDown();
        base::Settings::shared().unset("demoAccount");
        base::Settings::shared().unset("demoPassword");
        sample.reset();
    }
    // Signs in as a run does; answers whether it did.
    bool signIn() {
        auto demo = app::demoAccount(base::Settings::shared());
        if (!demo) return false;
        std::optional<bool> answer;
        app::signInDemoAccount(*demo, [&answer](bool ok) { answer = ok; });
        d.waitFor([&answer] { return answer.has_value(); });
        return answer.value_or(false);
    }
    std::unique_ptr<sample::SampleService> sample;
};

TEST_F(SignedInRun, TheSampleAccountShowsTheUserCentreOnTheMineTab) {
    base::Settings::shared().setString("demoAccount", "13800000000");
    base::Settings::shared().setString("demoPassword", "kiru2016");
    auto tabs = launchToTabBar();
    ASSERT_TRUE(tabs);
    base::LogCapture log;
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(ZpUser::currentZpUser());
    EXPECT_EQ(ZpUser::currentZpUser()->user_id, 10001);
    ASSERT_TRUE(state().myPersonLoginInfo);
    d.tapTab(4);
    d.advance(ui::ViewController::kPresentDuration);
    EXPECT_EQ(tabs->selectedIndex(), 4u);
    EXPECT_EQ(std::string(d.topScreen()->typeName()), "ZpPersonCenterVC");
    EXPECT_TRUE(d.presented().empty());
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("kiru2016"), std::string::npos) << line;
    // A second sign-in with a saved user sends nothing.
    const auto saved = ZpUser::currentZpUser()->user_cookie;
    EXPECT_TRUE(signIn());
    EXPECT_EQ(ZpUser::currentZpUser()->user_cookie, saved);
}

// The tabs' own lists end above the translucent tab bar: scrolled to their end, the last row
// is clear of it (the messages and the user centre, with the sample account's rows).
TEST_F(SignedInRun, TheTabsListsScrollClearOfTheTabBar) {
    base::Settings::shared().setString("demoAccount", "13800000000");
    base::Settings::shared().setString("demoPassword", "kiru2016");
    auto tabs = launchToTabBar();
    ASSERT_TRUE(tabs);
    ASSERT_TRUE(signIn());
    for (size_t tab : {3u, 4u}) {
        SCOPED_TRACE(tab);
        d.tapTab(tab);
        d.advance(ui::ViewController::kPresentDuration);
        // The screen's own list: a table screen's table, or the user centre's.
        std::shared_ptr<ui::TableView> table;
        if (auto list = std::dynamic_pointer_cast<ui::TableViewController>(d.topScreen())) {
            table = list->tableView();
        } else if (auto centre = std::dynamic_pointer_cast<UserCentreHost>(d.topScreen())) {
            table = centre->tableView();
        }
        ASSERT_TRUE(table);
        d.waitFor([&] { return table->contentSize().height > 400; });
        d.settle();
        // Rows come near as the list scrolls and their real heights replace the estimates: to
        // the end until it stays the end.
        for (int i = 0; i < 10 && table->contentOffset().y != table->maximumContentOffset().y; ++i) {
            table->setContentOffset(table->maximumContentOffset());
            d.settle();
        }
        const double end = table->convertPointToView({0, table->contentSize().height}, nullptr).y;
        EXPECT_LE(end, tabs->tabBar()->convertRectToView(tabs->tabBar()->bounds(), nullptr).minY());
        EXPECT_FALSE(tabs->tabBar()->isHidden());
    }
}

TEST_F(SignedInRun, AWrongPasswordLeavesTheRunSignedOutWithOneLogLine) {
    base::Settings::shared().setString("demoAccount", "13800000000");
    base::Settings::shared().setString("demoPassword", "not-the-password");
    launchToTabBar();
    base::LogCapture log;
    EXPECT_FALSE(signIn());
    EXPECT_FALSE(ZpUser::currentZpUser());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"demo sign-in refused: 手机号或密码错误"}));
    d.tapTab(4);
    EXPECT_EQ(std::string(d.topScreen()->typeName()), "LoginNewVC") << "the login gate still stands";
    // No account, or no password: no sign-in at all.
    base::Settings::shared().unset("demoPassword");
    EXPECT_FALSE(app::demoAccount(base::Settings::shared()));
}

TEST_F(SignedInRun, TheHeadlessRunTakesEveryTabSignedOutThenSignedIn) {
    base::Settings::shared().setString("demoAccount", "13800000000");
    base::Settings::shared().setString("demoPassword", "kiru2016");
    // The service's requests, as its log lines say them.
    auto requests = std::make_shared<std::vector<std::string>>();
    auto requestsMutex = std::make_shared<std::mutex>();
    sample.reset();
    sample = std::make_unique<sample::SampleService>(sample::ServiceOptions{
        base::Settings::shared().resourcesRoot() / "sample", {}, "127.0.0.1", 0, [requests, requestsMutex](const std::string& line) {
            std::lock_guard lock(*requestsMutex);
            requests->push_back(line);
        }});
    ASSERT_TRUE(sample->start().ok());
    base::Settings::shared().setString("serviceBaseAddress", sample->appBase());
    // The camera and the library hold the sample photos, as a ./dev run fills them.
    appRunSamplePhotos();
    const auto folder = test::tempDir() / "shots";
    base::LogCapture log;
    const auto readOnMain = base::jsonBytesReadOnMainThread();
    const auto inflatedOnMain = store::ZipArchive::bytesInflatedOnMainThread();
    const auto decodedOnMain = gfx::DecodeBudget::outsideBytesAskedOnMainThread();
    const auto encodedOnMain = gfx::Jpeg::pixelsEncodedOnMainThread();
    ASSERT_EQ(app::runApplication({"--headless", "--screenshots", folder.string()}), 0);
    // The run's log ends with its longest turn on the main thread, counted from the first
    // frame.
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("longest main-thread turn: ", 0), 0u) << lines.back();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("longest main-thread turn"); }), 1);
    // No stop of the whole tour holds the main thread with a reply or a package: replies are
    // read on workers (what the main thread read is the app's own files, the settings and the
    // font table: some 4 KiB) and the sticker package is unpacked on one.
    EXPECT_LT(base::jsonBytesReadOnMainThread() - readOnMain, 8u << 10) << "replies read on the main thread";
    EXPECT_EQ(store::ZipArchive::bytesInflatedOnMainThread() - inflatedOnMain, 0u) << "a package unpacked on the main thread";
    EXPECT_EQ(gfx::DecodeBudget::outsideBytesAskedOnMainThread() - decodedOnMain, 0u) << "pictures decoded on the main thread";
    EXPECT_EQ(gfx::Jpeg::pixelsEncodedOnMainThread() - encodedOnMain, 0u) << "JPEGs encoded on the main thread";
    const auto names = appRunPictures(folder);
    for (const char* name : {"welcome-1.png", "welcome-4.png", "guide.png", "tab-4.png", "tab-5.png", "signed-in-tab-1.png",
                             "signed-in-tab-3.png", "signed-in-tab-5.png", "first-generation-editor.png",
                             "topic-detail-first-generation.png", "topic-detail-first-generation-posts.png"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    // Every stop got where its name says: none was passed over or left out.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("not pictured"), std::string::npos) << line;
        EXPECT_EQ(line.find("left out"), std::string::npos) << line;
    }
    // The first-generation topic page, signed in: its check-in header with 3 of the 7 days done.
    EXPECT_NEAR(appRunCheckInProgress(gfx::Image::fromFile(folder / "topic-detail-first-generation.png")), 3.0 / 7, 0.03);
    EXPECT_TRUE(ZpUser::currentZpUser());
    EXPECT_NE(appRunFileBytes(folder / "tab-5.png"), appRunFileBytes(folder / "signed-in-tab-5.png"))
        << "the mine tab signed out shows the login screen";
    // Each signed-in tab from the tab bar's root state, whatever the stops before it left (a
    // theme page hides the bar while it is shown): five different pictures, and the bar with
    // that tab selected on each but the centre one, whose camera covers it.
    std::vector<gfx::Image> tabs;
    for (int i = 1; i <= 5; ++i) tabs.push_back(gfx::Image::fromFile(folder / ("signed-in-tab-" + std::to_string(i) + ".png")));
    for (size_t a = 0; a < tabs.size(); ++a) {
        ASSERT_TRUE(tabs[a]) << a + 1;
        for (size_t b = a + 1; b < tabs.size(); ++b) {
            EXPECT_NE(appRunFileBytes(folder / ("signed-in-tab-" + std::to_string(a + 1) + ".png")),
                      appRunFileBytes(folder / ("signed-in-tab-" + std::to_string(b + 1) + ".png")))
                << a + 1 << " and " << b + 1;
        }
    }
    for (size_t i : {0u, 1u, 3u, 4u}) EXPECT_EQ(appRunSelectedTabInPicture(tabs[i]), i) << "signed-in-tab-" << i + 1;
    EXPECT_EQ(appRunSelectedTabInPicture(tabs[2]), kNoTabBar);
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("kiru2016"), std::string::npos) << line;
    // The comic group reader at its end shows its last rows: the last chapter's like button and
    // the comments under it, above the comment bar. (Scrolled to an end counted from estimated
    // rows it showed an empty page under its buttons.)
    const gfx::Image scrolled = gfx::Image::fromFile(folder / "comic-group-scrolled.png");
    ASSERT_TRUE(scrolled);
    EXPECT_GT(appRunDrawnShare(scrolled, 880, 1220), 0.03);

    // The first-generation home's reminder is the unfinished check-in's, with its days drawn in
    // orange on it (the new check-in's has none), at every run: it is the only reminder asked
    // for, where the two were asked at once and the first answer won.
    const gfx::Image reminder = gfx::Image::fromFile(folder / "earlier-first-home-reminder.png");
    ASSERT_TRUE(reminder);
    int orange = 0;
    for (int y = 600; y < 760; ++y) {
        for (int x = 104; x < 646; ++x) {
            const gfx::Color c = reminder.colorAt(x, y);
            if (c.r > 0.85f && c.g > 0.35f && c.g < 0.7f && c.b < 0.25f) ++orange;
        }
    }
    EXPECT_GT(orange, 50) << "the days done and to go";
    {
        std::lock_guard lock(*requestsMutex);
        EXPECT_EQ(std::count_if(requests->begin(), requests->end(), [](const std::string& line) { return line.starts_with("GET /app/check_info "); }), 1);
    }

    // --signed-out: the signed-out pictures alone. The data root was started before: no welcome
    // pages, no guide, and the run says so. One pixel a point: this run is asked which stops
    // it pictures, not their detail.
    ZpUser::logout();
    log.clear();
    base::Settings::shared().setNumber("screenScale", 1);
    ASSERT_EQ(app::runApplication({"--headless", "--signed-out", "--screenshots", folder.string()}), 0);
    const auto signedOut = appRunPictures(folder);
    EXPECT_EQ(std::count_if(signedOut.begin(), signedOut.end(), [](const std::string& n) { return n.starts_with("signed-in"); }), 0);
    EXPECT_EQ(std::count(signedOut.begin(), signedOut.end(), "topic-detail-first-generation.png"), 1);
    EXPECT_TRUE(log.contains("headless: 6 stops left out (not this version's first start here: 6)"));
}

// Without camera pictures (a run by hand, with no camera folder) the camera screen says so in
// two alerts. The tour closes them in the camera's stop and leaves out the stops that edit a
// shot, saying why: before, the alert stayed over every later picture and took the tap on
// the first-generation topic list, whose topic page was then passed over without a word.
TEST_F(SignedInRun, WithoutCameraPicturesTheCameraStopsAreLeftOutAndTheirAlertsCoverNothing) {
    base::Settings::shared().setString("demoAccount", "13800000000");
    base::Settings::shared().setString("demoPassword", "kiru2016");
    base::Settings::shared().setString("cameraFolder", (test::tempDir() / "no-camera").string());
    // One pixel a point: the case asks which stops are pictured, not their detail, and the
    // whole tour then draws, scales and writes a quarter of the pixels.
    base::Settings::shared().setNumber("screenScale", 1);
    const auto folder = test::tempDir() / "shots";
    base::LogCapture log;
    const auto decodedOnMain = gfx::DecodeBudget::outsideBytesAskedOnMainThread();
    ASSERT_EQ(app::runApplication({"--headless", "--screenshots", folder.string()}), 0);
    // Every picture from the service (feeds, topics, comics, stickers) was decoded on a worker:
    // none holds the main thread. (With camera pictures the camera hands the user's photo to
    // the editor, which decodes it there.)
    EXPECT_EQ(gfx::DecodeBudget::outsideBytesAskedOnMainThread() - decodedOnMain, 0u) << "pictures decoded on the main thread";
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty()) << ui::AlertView::visibleAlerts().front()->message();
    const auto names = appRunPictures(folder);
    for (const char* name : {"first-generation-ZPEliteArticleVC.png", "topic-detail-first-generation.png",
                             "topic-detail-first-generation-posts.png", "theme-page-signed-in.png"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    EXPECT_EQ(std::count(names.begin(), names.end(), "first-generation-camera.png"), 0);
    EXPECT_NEAR(appRunCheckInProgress(gfx::Image::fromFile(folder / "topic-detail-first-generation.png")), 3.0 / 7, 0.03);
    EXPECT_TRUE(log.contains("headless: stop first-generation-camera left out: no camera pictures in " +
                             (test::tempDir() / "no-camera").string()));
    EXPECT_TRUE(log.contains("headless: stop first-generation-editor left out: no camera picture to edit"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("not pictured"), std::string::npos) << line;
    // A stop's line says what it missed; the lines before it say why (a screen whose request
    // failed logs that).
    if (HasFailure()) {
        for (const auto& line : log.lines()) std::cerr << "run log: " << line << '\n';
    }
}

// The theme page's reply failing (the sample service without it): the tour pictures the page
// as it is — no header, no posts — instead of crashing on the missing header, and ends well.
TEST_F(SignedInRun, AThemePageWhoseReplyFailsIsPicturedAsItIs) {
    const auto root = test::tempDir() / "sample";
    std::filesystem::copy(base::Settings::shared().resourcesRoot() / "sample", root, std::filesystem::copy_options::recursive);
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        if (entry.path().filename().string().starts_with("show_singlepic2_theme")) std::filesystem::remove(entry.path());
    }
    sample = std::make_unique<sample::SampleService>(sample::ServiceOptions{root, {}, "127.0.0.1", 0, [](const std::string&) {}});
    ASSERT_TRUE(sample->start().ok());
    base::Settings::shared().setString("serviceBaseAddress", sample->appBase());
    // One pixel a point: the case asks which stops are pictured, not their detail, and the
    // whole tour then draws, scales and writes a quarter of the pixels.
    base::Settings::shared().setNumber("screenScale", 1);
    const auto folder = test::tempDir() / "shots";
    base::LogCapture log;
    // The first-generation topic page reads the same reply: its stops say they could not show
    // its posts, and the run ends with that.
    ASSERT_EQ(app::runApplication({"--headless", "--signed-out", "--screenshots", folder.string()}), 1);
    const auto names = appRunPictures(folder);
    EXPECT_NE(std::find(names.begin(), names.end(), "theme-page.png"), names.end());
    std::vector<std::string> missed;
    for (const auto& line : log.lines()) {
        if (line.find(" not pictured: ") != std::string::npos) missed.push_back(line);
    }
    EXPECT_EQ(missed, (std::vector<std::string>{
                          "headless: stop topic-detail-first-generation not pictured: the topic page's posts did not arrive",
                          "headless: stop topic-detail-first-generation-posts not pictured: no topic page with posts on the topics tab"}));
}

}  // namespace app_run_test
