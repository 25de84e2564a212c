#include "app/ZPSplashViewController.h"

#include "platform/base/Paths.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Weak.h"
#include "platform/ui/ImageView.h"
#include "stickers/store/DirectoryLocations.h"

ZPSplashViewController::ZPSplashViewController() = default;

// Builds "name.type" inside `folder`. For example, "splash" and "png" become "splash.png". The
// name is checked with base::isPlainFileName, and an empty image is returned when the check
// refuses it.
gfx::Image ZPSplashViewController::loadImage(std::string_view name, std::string_view type, const std::filesystem::path& folder) {
    const std::string file = std::string(name) + "." + std::string(type);
    if (!base::isPlainFileName(file)) return {};
    return gfx::Image::fromFile(folder / file, gfx::PictureUse::Splash);
}

void ZPSplashViewController::viewDidLoad() {
    const auto documents = DirectoryLocations::applicationDocumentsDirectory();
    auto picture = std::make_shared<ui::ImageView>(view()->bounds());
    // Without a documents directory, the image view is still added but shows no picture.
    if (documents) picture->setImage(loadImage("splash", "png", *documents));
    view()->addSubview(picture);
}

void ZPSplashViewController::viewDidAppear(bool) {
    // After kShowSeconds on the main run loop, the splash dismisses itself without animation. The
    // callback is built with base::weakly around shared_from_this.
    base::RunLoop::main().after(kShowSeconds, base::weakly(shared_from_this(), [](ui::ViewController& self) {
                                    self.dismissViewControllerAnimated(false);
                                }));
}
