/*
 * Simulates a camera that sees pictures: frames a test injected, else the picture files of the
 * configured camera folder, read through one shared, mutex-guarded CameraState holding a current
 * index. CameraFrames reads and advances that index, and turns a frame into a still by rotating,
 * JPEG-coding and retagging it for how the device is held. CaptureDevice answers permission and
 * availability from the same state or from Settings. CaptureSession keeps per-page flags and hands
 * the frame chosen at the shutter press to a global queue, where it becomes a still. Test
 * overrides hold until the base reset hook clears them.
 */
#include "platform/media/Camera.h"

#include <algorithm>
#include <mutex>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Paths.h"
#include "platform/base/ResetHooks.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/gfx/Jpeg.h"

namespace fs = std::filesystem;

namespace media {
namespace camera_stand_in {

// JPEG quality of every still, passed to gfx::Jpeg::encode in stillFromFrame.
constexpr double kStillQuality = 0.9;
// Most bytes read from one camera-folder file (64 MiB); when readFile gives nothing, loadUpright
// returns a null frame.
constexpr std::size_t kMaxFrameFileBytes = std::size_t{64} << 20;

// Every field is read and written only under `mutex`, because the camera is queried from the main
// thread and from workers. Optional fields mean "no test override: ask Settings".
struct CameraState {
    std::mutex mutex;
    std::vector<gfx::Image> injected;
    // Shared by the injected and the folder modes and always taken modulo the current count, so a
    // list that shrank since the last frame still gives an index in range.
    std::size_t next = 0;  // index of the current frame
    std::optional<AuthorizationStatus> video;
    bool backAvailable = true;
    bool frontAvailable = true;
    std::optional<CameraHolding> holding;

    void reset() {
        std::lock_guard lock(mutex);
        injected.clear();
        next = 0;
        video.reset();
        backAvailable = frontAvailable = true;
        holding.reset();
    }
};

// Allocated once and never freed; the reset hook it registers puts every override back to its
// default.
CameraState& state() {
    static CameraState* instance = [] {
        auto* s = new CameraState;
        base::addResetHook([s] { s->reset(); });
        return s;
    }();
    return *instance;
}

// Picture files of the camera folder, in name order (links and hidden files skipped).
std::vector<fs::path> folderPictures() {
    const fs::path folder = base::Settings::shared().cameraFolder();
    std::vector<fs::path> out;
    // The folder is listed again on every call, so files added or removed take effect at the next
    // frame.
    for (const std::string& name : base::FileManager::contentsOfDirectory(folder)) {
        if (name.empty() || name[0] == '.' || !base::isPlainFileName(name, {"jpg", "jpeg", "png"})) continue;
        std::error_code ec;
        // symlink_status does not follow links, so a link, even one to a picture, is not regular
        // and is skipped.
        if (fs::symlink_status(folder / name, ec).type() == fs::file_type::regular) out.push_back(folder / name);
    }
    return out;
}

gfx::Image loadUpright(const fs::path& path) {
    auto data = base::FileManager::readFile(path, kMaxFrameFileBytes);
    if (!data) return {};
    // fixOrientation bakes the file's orientation into the pixels, so a frame is always upright.
    return gfx::Image::fromData(std::string_view(*data), 1.0, gfx::PictureUse::LibraryPhoto).fixOrientation();
}

// The frame at the current index; `advance` moves on afterwards.
gfx::Image frame(bool advance) {
    CameraState& s = state();
    std::vector<fs::path> files;
    {
        std::lock_guard lock(s.mutex);
        // Injected frames take priority over the folder. The lock is released before the folder is
        // listed, so no file I/O happens under the mutex.
        if (!s.injected.empty()) {
            const gfx::Image current = s.injected[s.next % s.injected.size()];
            if (advance) s.next = (s.next + 1) % s.injected.size();
            return current.fixOrientation();
        }
    }
    files = folderPictures();
    if (files.empty()) return {};
    std::size_t index;
    {
        std::lock_guard lock(s.mutex);
        // Example: 3 files and next 5 give index 2, and advancing sets next to 0.
        index = s.next % files.size();
        if (advance) s.next = (index + 1) % files.size();
    }
    return loadUpright(files[index]);
}

}  // namespace camera_stand_in

using namespace camera_stand_in;

// ---- CameraFrames

void CameraFrames::setInjectedFrames(std::vector<gfx::Image> frames) {
    CameraState& s = state();
    std::lock_guard lock(s.mutex);
    s.injected = std::move(frames);
    // Null images are dropped, so a list holding only nulls counts as empty and the camera falls
    // back to the folder.
    s.injected.erase(std::remove_if(s.injected.begin(), s.injected.end(), [](const gfx::Image& i) { return !i; }),
                     s.injected.end());
    s.next = 0;
}

bool CameraFrames::hasSource() {
    {
        CameraState& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.injected.empty()) return true;
    }
    // Lists the folder outside the lock, as frame() does.
    return !folderPictures().empty();
}

gfx::Image CameraFrames::currentFrame() { return frame(false); }

gfx::Image CameraFrames::takeFrame() { return frame(true); }

void CameraFrames::setHoldingForTesting(std::optional<CameraHolding> holding) {
    CameraState& s = state();
    std::lock_guard lock(s.mutex);
    s.holding = holding;
}

CameraHolding CameraFrames::holding() {
    {
        CameraState& s = state();
        std::lock_guard lock(s.mutex);
        if (s.holding) return *s.holding;
    }
    const std::string value = base::Settings::shared().string("cameraOrientation", "portrait");
    if (value == "portraitUpsideDown") return CameraHolding::PortraitUpsideDown;
    if (value == "landscapeLeft") return CameraHolding::LandscapeLeft;
    if (value == "landscapeRight") return CameraHolding::LandscapeRight;
    // Any value other than the three names, including an unset one, means portrait.
    return CameraHolding::Portrait;
}

gfx::ImageOrientation CameraFrames::stillOrientation(CameraHolding holding) {
    switch (holding) {
    case CameraHolding::PortraitUpsideDown: return gfx::ImageOrientation::Left;
    case CameraHolding::LandscapeLeft: return gfx::ImageOrientation::Up;
    case CameraHolding::LandscapeRight: return gfx::ImageOrientation::Down;
    case CameraHolding::Portrait: break;
    }
    // Portrait breaks out of the switch and gets Right.
    return gfx::ImageOrientation::Right;
}

gfx::Image CameraFrames::stillFromFrame(const gfx::Image& frame) {
    if (!frame) return {};
    // Stored as the sensor lies for the way the device is held: turned against the tag the
    // still carries (portrait: a quarter anticlockwise, tagged Right).
    const gfx::ImageOrientation tag = stillOrientation(holding());
    // The pixels are turned the inverse way of the tag, so showing the still with its tag brings
    // it back upright. For portrait the turn is Left and the tag Right: a 30 × 40 frame becomes a
    // 40 × 30 bitmap shown as 30 × 40.
    gfx::ImageOrientation turn = gfx::ImageOrientation::Up;
    switch (tag) {
    case gfx::ImageOrientation::Right: turn = gfx::ImageOrientation::Left; break;
    case gfx::ImageOrientation::Left: turn = gfx::ImageOrientation::Right; break;
    case gfx::ImageOrientation::Down: turn = gfx::ImageOrientation::Down; break;
    default: break;
    }
    const gfx::Image upright = frame.fixOrientation();
    // Tagging the upright bitmap with `turn` and fixing the orientation performs the rotation.
    const gfx::Image stored = gfx::Image(upright.bitmap(), 1.0, turn).fixOrientation();
    const std::vector<std::uint8_t> jpeg = gfx::Jpeg::encode(stored, kStillQuality);
    if (jpeg.empty()) return {};
    gfx::JpegDecodeOptions options;
    // The JPEG round trip only adds coding loss. EXIF orientation is not applied, so the decoded
    // pixels keep the turned layout and the tag is attached afterwards.
    options.applyExifOrientation = false;
    options.use = gfx::PictureUse::LibraryPhoto;
    const gfx::Image decoded = gfx::Jpeg::decode(jpeg, options);
    return decoded ? decoded.withScale(1.0, tag) : gfx::Image();
}

// ---- CaptureDevice

AuthorizationStatus CaptureDevice::authorizationStatusForVideo() {
    {
        CameraState& s = state();
        std::lock_guard lock(s.mutex);
        if (s.video) return *s.video;
    }
    const auto value = base::Settings::shared().integer("cameraAuthorization", 3);
    // Values outside 0 to 3 are treated as authorised.
    return value >= 0 && value <= 3 ? static_cast<AuthorizationStatus>(value) : AuthorizationStatus::Authorized;
}

void CaptureDevice::setAuthorizationStatusForVideo(AuthorizationStatus status) {
    CameraState& s = state();
    std::lock_guard lock(s.mutex);
    s.video = status;
}

void CaptureDevice::requestAccessForVideo(std::function<void(bool granted)> handler) {
    // The answer is posted to the main thread, so the handler runs in a later turn even when
    // nothing is asked.
    base::RunLoop::main().post([handler = std::move(handler)] {
        if (authorizationStatusForVideo() == AuthorizationStatus::NotDetermined) {
            // Stored as an override, so later status calls return Authorized without consulting
            // Settings.
            setAuthorizationStatusForVideo(AuthorizationStatus::Authorized);
        }
        if (handler) handler(authorizationStatusForVideo() == AuthorizationStatus::Authorized);
    });
}

bool CaptureDevice::isAvailable(CaptureDevicePosition position) {
    {
        CameraState& s = state();
        std::lock_guard lock(s.mutex);
        if (position == CaptureDevicePosition::Back && !s.backAvailable) return false;
        if (position == CaptureDevicePosition::Front && !s.frontAvailable) return false;
        // Unspecified is never available. A camera the test flags leave on still needs a frame
        // source.
        if (position == CaptureDevicePosition::Unspecified) return false;
    }
    return CameraFrames::hasSource();
}

void CaptureDevice::setAvailableForTesting(CaptureDevicePosition position, bool available) {
    CameraState& s = state();
    std::lock_guard lock(s.mutex);
    if (position == CaptureDevicePosition::Back) s.backAvailable = available;
    if (position == CaptureDevicePosition::Front) s.frontAvailable = available;
}

bool CaptureDevice::hasFlash(CaptureDevicePosition position) { return position == CaptureDevicePosition::Back; }

// ---- CaptureSession

void CaptureSession::startRunning() { running_ = true; }

void CaptureSession::stopRunning() { running_ = false; }

void CaptureSession::setFlashMode(CaptureFlashMode mode) {
    // Off is always accepted. Other modes are ignored while the current camera has no flash
    // (front).
    if (mode == CaptureFlashMode::Off || hasFlash()) flash_ = mode;
}

void CaptureSession::switchCaptureDevices() {
    const CaptureDevicePosition other =
        position_ == CaptureDevicePosition::Front ? CaptureDevicePosition::Back : CaptureDevicePosition::Front;
    // When the other camera is unavailable, the position and the flash mode stay as they are.
    if (!CaptureDevice::isAvailable(other)) return;
    position_ = other;
    // Moving to the front camera drops any flash mode to Off.
    if (!hasFlash()) flash_ = CaptureFlashMode::Off;
}

gfx::Image CaptureSession::previewImage() const { return running_ ? CameraFrames::currentFrame() : gfx::Image(); }

void CaptureSession::captureStillImage(StillCompletion completion) {
    std::optional<Error> error;
    const AuthorizationStatus access = CaptureDevice::authorizationStatusForVideo();
    // Access is checked before the running state. NotDetermined is not an error, so a capture
    // proceeds before any permission answer.
    if (access == AuthorizationStatus::Denied || access == AuthorizationStatus::Restricted) {
        error = Error{kErrorAccessUserDenied, "Camera access is not allowed"};
    } else if (!running_) {
        error = Error{kErrorCaptureNotRunning, "The camera is not running"};
    }
    // The frame is chosen now, in the order of the shutter presses; the still is made in the
    // background as a camera would.
    gfx::Image frame;
    // The frame is taken only when no error was found, so a failed press does not advance the
    // camera.
    if (!error) {
        frame = CameraFrames::takeFrame();
        if (!frame) {
            error = Error{kErrorCaptureNoSource, "No camera picture source: put pictures into " +
                                                     base::Settings::shared().cameraFolder().string()};
        }
    }
    // The completion runs on a global-queue worker, including the error cases.
    base::DispatchQueue::global()->async([frame, error, completion = std::move(completion)] {
        if (!completion) return;
        if (error) return completion({}, error);
        const gfx::Image still = CameraFrames::stillFromFrame(frame);
        // Only a failed JPEG encode or decode reaches this.
        if (!still) return completion({}, Error{kErrorUnknown, "The picture could not be taken"});
        completion(still, std::nullopt);
    });
}

}  // namespace media
