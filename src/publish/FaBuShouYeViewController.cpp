/*
 * Builds the publish landing page over a dimmed backdrop: a paged horizontal collection of four
 * tip images sized from the phone's longer side, a page indicator, a close button above the card,
 * and left, right and bottom buttons. The left and right buttons start hidden at the bottom
 * centre. startAnimation springs them apart to sit under the card and turns the bottom button by
 * half a turn. All three buttons read the shared con* insets and bottomTurn through layoutButtons,
 * and initControls resets those values. The close, bottom and backdrop handlers record the hint
 * key through Utility. The left and right handlers check that key before running the presenter's
 * blocks. Separate entries open the photo-editing component's camera, album and avatar flows,
 * which only log their results.
 */
#include "publish/FaBuShouYeViewController.h"

#include <cmath>
#include <numbers>

#include "kit/Utility.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Color.h"
#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"

// The image view and button start with empty frames; layoutSubviews sizes them on each layout
// pass.
FaBuShouYeCollectionViewCell::FaBuShouYeCollectionViewCell(const gfx::Rect& frame) : ui::CollectionViewCell(frame) {
    imgView = std::make_shared<ui::ImageView>(gfx::Rect());
    imgView->setContentMode(ui::ContentMode::ScaleAspectFit);
    contentView()->addSubview(imgView);
    btnOk = std::make_shared<ui::Button>(gfx::Rect());
    btnOk->layer()->setCornerRadius(5);
    btnOk->layer()->setBorderWidth(1);
    btnOk->layer()->setBorderColor(gfx::Color::fromRGB255(0xF5, 0x7B, 0x6E));
    btnOk->setClipsToBounds(true);
    contentView()->addSubview(btnOk);
}

void FaBuShouYeCollectionViewCell::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    imgView->setFrame(bounds());
    // The button is 100 × 32, centred, with its bottom edge 18 pt above the cell's bottom (height
    // − 50 + 32). A 280 × 325 cell puts it at (90, 275).
    btnOk->setFrame(gfx::Rect(bounds().width() / 2 - 50, bounds().height() - 50, 100, 32));
}

// Non-phones get the struct defaults {325, 0}. Only long sides of exactly 568, 667 and 736 get
// their own values, and any other side of 568 or more falls through to {325, 0}. Width is height /
// 1.1607143: 667 gives 325 high, about 280 wide, raised 27.5. A long side of 480 gives 260 × 224,
// raised 100.
FaBuShouYeViewController::CardMetrics FaBuShouYeViewController::cardMetrics(double L, bool phone) {
    if (!phone) return {};
    if (L < 568) return {260, 100};
    if (L == 568) return {300, 50};
    if (L == 667) return {325, 27.5f};
    if (L == 736) return {350, 30.985916f};
    return {325, 0};
}

// A zero or negative width returns page 0 instead of dividing. Otherwise std::round sends halves
// away from zero, so x = 420 with w = 280 gives 1.5, which rounds to page 2.
int FaBuShouYeViewController::pageForOffset(double x, double w) {
    if (w <= 0) return 0;
    return static_cast<int>(std::round(x / w));
}

FaBuShouYeViewController::FaBuShouYeViewController() = default;
FaBuShouYeViewController::~FaBuShouYeViewController() = default;

void FaBuShouYeViewController::viewDidLoad() {
    auto me = std::static_pointer_cast<FaBuShouYeViewController>(shared_from_this());
    auto root = view();
    root->setBackgroundColor(gfx::Color(0, 0, 0, 0.6f));
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    // The number of names drives both the item count and the indicator's page count.
    arrayList = {"FaBuShouYeTiXing1", "FaBuShouYeTiXing2", "FaBuShouYeTiXing3", "FaBuShouYeTiXing4"};

    const auto metrics = cardMetrics(ui::Device::screenLongSide(), ui::Device::userInterfaceIdiom() == ui::Device::Idiom::Phone);
    fHeightCollectionView = metrics.height;
    fWidthCollectionView = metrics.width();
    cardOffset = metrics.offset;

    // A tap on the page outside the card and buttons.
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        base::weakly(me, [](FaBuShouYeViewController& s, ui::GestureRecognizer&) { s.gesEventView(); }));
    root->addGestureRecognizer(tap);

    auto layout = std::make_shared<ui::CollectionViewFlowLayout>();
    layout->setScrollDirection(ui::CollectionViewScrollDirection::Horizontal);
    layout->setSectionInset({0, 0, 0, 0});
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    const double cw = fWidthCollectionView, ch = fHeightCollectionView;
    // The card is centred horizontally and its centre is raised by cardOffset. On a 375 × 667
    // phone, with a card about 280 × 325 and offset 27.5, the frame starts at (47.5, 143.5).
    collectionView = std::make_shared<ui::CollectionView>(
        gfx::Rect(W / 2 - cw / 2, H / 2 - cardOffset - ch / 2, cw, ch), layout);
    collectionView->setDelegate(me);
    collectionView->setDataSource(me);
    collectionView->setShowsHorizontalScrollIndicator(false);
    collectionView->setBackgroundColor(gfx::Color::clear());
    collectionView->setScrollsToTop(false);
    // With zero insets and spacing and every item the size of the frame, each page is exactly one
    // card. That is why dividing the offset by the card width gives the page.
    collectionView->setPagingEnabled(true);
    collectionView->registerClass<FaBuShouYeCollectionViewCell>(FaBuShouYeCollectionViewCell::kReuseId);
    root->addSubview(collectionView);

    const bool small = ui::Device::userInterfaceIdiom() == ui::Device::Idiom::Phone && ui::Device::screenLongSide() < 568;
    // The indicator sits inside the card's lower edge: 20 pt up on phones shorter than 568, 25 pt
    // up otherwise.
    const gfx::Rect indicator = small ? gfx::Rect(W / 2 - 50, H / 2 + ch / 2 - cardOffset - 20, 100, 20)
                                      : gfx::Rect(W / 2 - 50, H / 2 + ch / 2 - cardOffset - 25, 100, 20);
    pageControl = std::make_shared<SmallPageControl>(indicator);
    // The indicator takes no touches. Only scrollViewDidEndDecelerating changes its current page.
    pageControl->setUserInteractionEnabled(false);
    pageControl->setNumberOfPages(static_cast<int>(arrayList.size()));
    pageControl->setPageIndicatorTintColor(gfx::Color::fromRGB255(125, 125, 125));
    pageControl->setCurrentPageIndicatorTintColor(gfx::Color::fromRGB255(247, 114, 110));
    root->addSubview(pageControl);

    // The 40 × 40 close button sits directly above the card's top edge.
    btnTopButton = std::make_shared<ui::Button>(gfx::Rect(W / 2 - 20, collectionView->frame().y() - 40, 40, 40));
    btnTopButton->setImage(gfx::Image::named("FaBuShouYeTopClose"), ui::ControlStateNormal);
    btnTopButton->addTarget(ui::ControlEventTouchUpInside,
                            base::weakly(me, [](FaBuShouYeViewController& s, ui::Control&) { s.btnEventTop(); }), "btnEventTop:");
    root->addSubview(btnTopButton);

    // Makes a kButtonSide square button with a background image and wires a tap to the given
    // member function. It leaves the frame at the origin, because layoutButtons positions it.
    auto button = [&](const char* picture, void (FaBuShouYeViewController::*action)(), const char* name) {
        auto b = std::make_shared<ui::Button>(gfx::Rect(0, 0, kButtonSide, kButtonSide));
        b->setBackgroundImage(gfx::Image::named(picture), ui::ControlStateNormal);
        b->addTarget(ui::ControlEventTouchUpInside,
                     base::weakly(me, [action](FaBuShouYeViewController& s, ui::Control&) { (s.*action)(); }), name);
        root->addSubview(b);
        return b;
    };
    btnLeft = button("FaBuShouYeFaBu", &FaBuShouYeViewController::btnEventLeft, "btnEventLeft:");
    btnRight = button("FaBuShouYeChuangZuoGray", &FaBuShouYeViewController::btnEventRight, "btnEventRight:");
    // The bottom button is centred with its lower edge 10 pt above the screen bottom (H − 50 +
    // 40).
    btnBottom = std::make_shared<ui::Button>(gfx::Rect(W / 2 - 20, H - 50, 40, 40));
    btnBottom->setImage(gfx::Image::named("FaBuShouYeBottom"), ui::ControlStateNormal);
    btnBottom->addTarget(ui::ControlEventTouchUpInside,
                         base::weakly(me, [](FaBuShouYeViewController& s, ui::Control&) { s.btnEventBottom(); }),
                         "btnEventBottom:");
    root->addSubview(btnBottom);

    // Both side buttons are placed centred at the screen bottom and stay hidden until
    // startAnimation shows them.
    initControls();
    btnLeft->setHidden(true);
    btnRight->setHidden(true);
}

// Every layout pass reapplies the con* insets, so those fields, not the frames, decide where the
// side buttons go.
void FaBuShouYeViewController::viewDidLayoutSubviews() { layoutButtons(); }

void FaBuShouYeViewController::layoutButtons() {
    // Skips layout that runs before viewDidLoad has created the buttons.
    if (!btnLeft) return;
    const gfx::Size screen = ui::Device::screenSize();
    const double W = screen.width, H = screen.height;
    btnLeft->setFrame(gfx::Rect(conLeadingLeftBotton, H - conBottomLeftButton - kButtonSide, kButtonSide, kButtonSide));
    btnRight->setFrame(
        gfx::Rect(W - conTraillingRightButton - kButtonSide, H - conBotttomRightButton - kButtonSide, kButtonSide, kButtonSide));
    // The rotation is set from the accumulated bottomTurn. Each startAnimation adds pi, so a
    // second call brings the button back upright.
    btnBottom->setTransform(gfx::AffineTransform::makeRotation(bottomTurn));
}

// Returns both side buttons to the bottom centre, so every spring in startAnimation begins from
// the same place.
void FaBuShouYeViewController::initControls() {
    const double W = ui::Device::screenSize().width;
    conLeadingLeftBotton = (W - kButtonSide) / 2;
    conTraillingRightButton = (W - kButtonSide) / 2;
    conBottomLeftButton = 0;
    conBotttomRightButton = 0;
    layoutButtons();
    view()->setNeedsLayout();
}

void FaBuShouYeViewController::startAnimation() {
    initControls();
    btnLeft->setHidden(false);
    btnRight->setHidden(false);
    // The spring is posted to the main run loop so it runs on a later turn, after the reset layout
    // above has been applied.
    base::RunLoop::main().post(base::weakly(std::static_pointer_cast<FaBuShouYeViewController>(shared_from_this()),
                                            [](FaBuShouYeViewController& s) {
                                                ui::View::animateWithSpring(1.0, 0, 0.5, 1.0, 0, [&s] {
                                                    const gfx::Size screen = ui::Device::screenSize();
                                                    const double lower = s.collectionView->frame().maxY();
                                                    // The bottom inset is the space below the card minus
                                                    // the 80 pt button minus 20. This puts the button's
                                                    // top 20 pt under the card. With the card's maxY at
                                                    // 468.5 on a 667 screen, the inset is 98.5 and the
                                                    // button's top is at 488.5.
                                                    s.conBottomLeftButton = screen.height - lower - 80 - 20;
                                                    s.conBotttomRightButton = s.conBottomLeftButton;
                                                    // Aligns the left button's left edge and the right
                                                    // button's right edge with the card's sides, for
                                                    // example (375 − 280) / 2 = 47.5.
                                                    s.conLeadingLeftBotton = (screen.width - s.fWidthCollectionView) / 2;
                                                    s.conTraillingRightButton = s.conLeadingLeftBotton;
                                                    s.bottomTurn += std::numbers::pi;
                                                    s.layoutButtons();
                                                });
                                            }));
}

// Shows or hides the card, the close button and the indicator together, leaving the other buttons
// as they are.
void FaBuShouYeViewController::showYinDaoYin(bool show) {
    collectionView->setHidden(!show);
    btnTopButton->setHidden(!show);
    pageControl->setHidden(!show);
}

void FaBuShouYeViewController::setLeftRightState() {
    btnLeft->setBackgroundImage(gfx::Image::named("FaBuShouYeFaBu"), ui::ControlStateNormal);
    btnRight->setBackgroundImage(gfx::Image::named("FaBuShouYeChuangZuo"), ui::ControlStateNormal);
}

// Records the same key the left and right handlers check, hides the tips, and turns both side
// buttons to their coloured images.
void FaBuShouYeViewController::btnEventTop() {
    Utility::setNotFirstLaunch(kHintKey);
    showYinDaoYin(false);
    setLeftRightState();
}

// An unset blkClose is skipped; the key is still recorded.
void FaBuShouYeViewController::btnEventBottom() {
    Utility::setNotFirstLaunch(kHintKey);
    if (blkClose) blkClose();
}

void FaBuShouYeViewController::gesEventView() {
    Utility::setNotFirstLaunch(kHintKey);
    if (blkClose) blkClose();
}

// The left (publish) button runs the left handler and the right (create) button the right.
void FaBuShouYeViewController::btnEventLeft() {
    // While Utility reports the key's first launch, the tap does nothing.
    if (Utility::getFirstLaunch(kHintKey)) return;
    if (blkLeftButtonEvent) blkLeftButtonEvent();
}

void FaBuShouYeViewController::btnEventRight() {
    if (Utility::getFirstLaunch(kHintKey)) return;
    if (blkRightButtonEvent) blkRightButtonEvent();
}

long FaBuShouYeViewController::numberOfItemsInSection(ui::CollectionView&, long) {
    return static_cast<long>(arrayList.size());
}

std::shared_ptr<ui::CollectionViewCell> FaBuShouYeViewController::cellForItemAtIndexPath(ui::CollectionView& cv,
                                                                                       const ui::IndexPath& indexPath) {
    // The cast relies on the reuse id being registered for FaBuShouYeCollectionViewCell in
    // viewDidLoad.
    auto cell = std::static_pointer_cast<FaBuShouYeCollectionViewCell>(
        cv.dequeueReusableCellWithReuseIdentifier(FaBuShouYeCollectionViewCell::kReuseId, indexPath));
    cell->imgView->setImage(gfx::Image::named(arrayList[static_cast<size_t>(indexPath.item())]));
    // The card's button is hidden on every card.
    cell->btnOk->setHidden(true);
    return cell;
}

gfx::Size FaBuShouYeViewController::sizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                           const ui::IndexPath&) {
    return {fWidthCollectionView, fHeightCollectionView};
}

void FaBuShouYeViewController::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
    double x = scrollView.contentOffset().x;
    const double w = fWidthCollectionView;
    // From the third card on (x greater than 2w − 2, so above 558 for w = 280), the publish button
    // turns grey and create turns coloured. Earlier pages get the reverse.
    if (x + 2 > 2 * w) {
        btnLeft->setBackgroundImage(gfx::Image::named("FaBuShouYeFaBuGray"), ui::ControlStateNormal);
        btnRight->setBackgroundImage(gfx::Image::named("FaBuShouYeChuangZuo"), ui::ControlStateNormal);
    } else {
        btnLeft->setBackgroundImage(gfx::Image::named("FaBuShouYeFaBu"), ui::ControlStateNormal);
        btnRight->setBackgroundImage(gfx::Image::named("FaBuShouYeChuangZuoGray"), ui::ControlStateNormal);
    }
    // A negative offset left by bouncing is pinned to 0 before the page is worked out.
    if (x <= 0) {
        scrollView.setContentOffset({0, scrollView.contentOffset().y});
        x = 0;
    }
    pageControl->setCurrentPage(pageForOffset(x, w));
}

// ---- the photo-editing component's entries

void FaBuShouYeViewController::openCamera() {
    // Without a shared editor, each of the three entries returns silently.
    auto editor = ext::PhotoEditor::shared();
    if (!editor) return;
    // If the device's camera setting is refused, the camera is not presented; only a log line is
    // written.
    if (editor->checkDeviceSettings(ext::kPhotoDeviceCamera).refused) {
        base::Log::line("the camera may not be used");
        return;
    }
    ext::PhotoCameraOptions options;
    options.filtersEnabled = true;
    options.showDefaultFilter = true;
    options.filterHistory = true;
    options.onlineFilters = true;
    options.filterSubtitles = true;
    options.rememberLastFilter = true;
    options.autoSelectGroupDefault = true;
    options.filterConfiguration = false;
    options.captureRatio = 31;
    options.longPressCapture = true;
    options.saveToAlbum = true;
    options.regionColor = "#403e43";
    options.guideLines = false;
    options.faceDetection = true;
    // The camera is kept in the member until cameraDidCapture clears it, and this controller
    // receives its callbacks.
    camera = editor->presentCamera(
        options, std::static_pointer_cast<ext::PhotoCameraDelegate>(std::static_pointer_cast<FaBuShouYeViewController>(shared_from_this())));
}

// The camera is dismissed with animation and released. The captured picture is only logged by
// pixel size.
void FaBuShouYeViewController::cameraDidCapture(ext::PhotoCamera& cam, const gfx::Image& picture) {
    cam.dismiss(true);
    camera = nullptr;
    base::Log::linef("capture %d x %d", picture.pixelWidth(), picture.pixelHeight());
}

void FaBuShouYeViewController::openAlbum() {
    auto editor = ext::PhotoEditor::shared();
    if (!editor) return;
    // The picked picture goes straight into editPhoto with its path and URL. An error at either
    // stage logs its description and stops. The edited result is only logged, and the editor is
    // fetched again inside the callback.
    editor->presentAlbumPicker([](const gfx::Image& picture, const std::string& path, const std::string& url,
                                  const base::Error* error) {
        if (error) {
            base::Log::line("album: " + error->description());
            return;
        }
        auto editor = ext::PhotoEditor::shared();
        if (!editor) return;
        editor->editPhoto(picture, path, url, [](const gfx::Image& edited, const base::Error* editError) {
            if (editError) {
                base::Log::line("photo editor: " + editError->description());
                return;
            }
            base::Log::linef("photo editor: %d x %d", edited.pixelWidth(), edited.pixelHeight());
        });
    });
}

void FaBuShouYeViewController::openAvatar() {
    auto editor = ext::PhotoEditor::shared();
    if (!editor) return;
    // Seven skin names are offered to the avatar flow. An error is logged, and otherwise only the
    // picture's pixel size is logged.
    editor->presentAvatar({"SkinNature", "SkinPink", "SkinJelly", "SkinNoir", "SkinRuddy", "SkinPowder", "SkinSugar"},
                          [](const gfx::Image& picture, const base::Error* error) {
                              if (error) {
                                  base::Log::line("avatar: " + error->description());
                                  return;
                              }
                              base::Log::linef("avatar: %d x %d", picture.pixelWidth(), picture.pixelHeight());
                          });
}
