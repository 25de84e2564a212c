#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/Image.h"
#include "platform/media/MediaError.h"
#include "platform/media/PhotoLibrary.h"

namespace media {

// The stand-in camera. It "sees" pictures: the frames a test injected, else the JPEG and PNG
// files of Settings "cameraFolder" in name order; each still capture takes the current frame
// and moves on to the next (wrapping). With neither there is no camera picture source:
// captures fail with kErrorCaptureNoSource and the camera source is unavailable.
//
// The device is held upright (portrait) unless Settings "cameraOrientation" says otherwise:
// a still comes back like a phone photo, its pixels stored turned with the orientation that
// shows it upright. Portrait: turned a quarter anticlockwise, orientation Right (a 30 × 40
// frame gives a 40 × 30 bitmap shown as 30 × 40); "portraitUpsideDown": a quarter clockwise,
// Left; "landscapeLeft" (home button on the right): as seen, Up; "landscapeRight": upside
// down, Down.
enum class CameraHolding { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

enum class CaptureDevicePosition : int { Unspecified = 0, Back = 1, Front = 2 };
// The capture component's flash numbering.
enum class CaptureFlashMode : int { Off = 0, On = 1, Auto = 2 };

class CameraFrames {
public:
    // Tests: the camera sees these instead of the folder (empty: the folder again).
    static void setInjectedFrames(std::vector<gfx::Image> frames);
    // A frame source exists (injected frames or a picture in the camera folder).
    static bool hasSource();
    // The frame the camera sees now, upright; null without a source.
    static gfx::Image currentFrame();
    // The current frame, then the camera moves on to the next one.
    static gfx::Image takeFrame();
    // A frame as the device stores a still: JPEG-coded (quality 0.9), turned as the holding
    // leaves it, with its orientation, scale 1. Null for a null frame.
    static gfx::Image stillFromFrame(const gfx::Image& frame);
    // How the device is held now: what a test set, else Settings "cameraOrientation"
    // ("portraitUpsideDown", "landscapeLeft", "landscapeRight"; anything else: portrait).
    static CameraHolding holding();
    // Tests: hold the device so until reset (nullopt: the setting again).
    static void setHoldingForTesting(std::optional<CameraHolding> holding);
    // The orientation a still carries when the device is held so.
    static gfx::ImageOrientation stillOrientation(CameraHolding holding);
};

// Camera devices and the video permission.
class CaptureDevice {
public:
    // 0–3 as the platform numbers them. Starts from Settings "cameraAuthorization" (authorised
    // when unset) until set here or answered.
    static AuthorizationStatus authorizationStatusForVideo();
    static void setAuthorizationStatusForVideo(AuthorizationStatus status);
    // When not yet determined the stand-in grants access. The answer arrives on the main thread.
    static void requestAccessForVideo(std::function<void(bool granted)> handler);

    // Both cameras exist while there is a frame source; tests may remove one.
    static bool isAvailable(CaptureDevicePosition position);
    static void setAvailableForTesting(CaptureDevicePosition position, bool available);
    // The back camera has a flash, the front one has none.
    static bool hasFlash(CaptureDevicePosition position);
};

// The capture component's recorder: one session per camera page, used on the main thread.
class CaptureSession {
public:
    static constexpr std::string_view kPresetPhoto = "AVCaptureSessionPresetPhoto";
    // (picture, error): exactly one is set. Runs on a background thread; callers move to the
    // main thread before touching views.
    using StillCompletion = std::function<void(const gfx::Image& picture, const std::optional<Error>& error)>;

    void setSessionPreset(std::string preset) { preset_ = std::move(preset); }
    const std::string& sessionPreset() const { return preset_; }
    void setAutomaticallyAdjustsVideoOrientation(bool on) { autoOrientation_ = on; }
    bool automaticallyAdjustsVideoOrientation() const { return autoOrientation_; }
    // A movie target can be attached (the pages record no video; it is kept, never written).
    void attachRecordingTarget(std::string fileType) { recordingFileType_ = std::move(fileType); }
    bool hasRecordingTarget() const { return !recordingFileType_.empty(); }

    void startRunning();
    void stopRunning();
    bool isRunning() const { return running_; }

    // A mode other than Off is kept only while the current camera has a flash; switching to
    // a camera without one turns the flash off.
    CaptureFlashMode flashMode() const { return flash_; }
    void setFlashMode(CaptureFlashMode mode);
    bool hasFlash() const { return CaptureDevice::hasFlash(position_); }

    // Back ↔ front, when the other camera is available.
    void switchCaptureDevices();
    CaptureDevicePosition devicePosition() const { return position_; }

    // What the preview shows: the current frame, upright (null when not running or no source).
    gfx::Image previewImage() const;

    // A still from the current frame (see above). Fails when the session is not running,
    // when camera access is denied or restricted, or when there is no frame source.
    void captureStillImage(StillCompletion completion);

private:
    std::string preset_;
    bool autoOrientation_ = false;
    std::string recordingFileType_;
    bool running_ = false;
    CaptureFlashMode flash_ = CaptureFlashMode::Off;
    CaptureDevicePosition position_ = CaptureDevicePosition::Back;
};

}  // namespace media
