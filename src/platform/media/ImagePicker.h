#pragma once
#include <any>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"
#include "platform/media/PhotoLibrary.h"

namespace media {

// The data side of the platform's image picker: which source, what the person chose, and the
// delegate calls. A UI layer presents it (a camera view or a library grid) and reports the
// person's choice through takePicture / pickAsset / pickFile / cancel.

enum class ImagePickerSourceType : int { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerCameraDevice : int { Rear = 0, Front = 1 };
// The picker's own flash numbering.
enum class ImagePickerFlashMode : int { Off = -1, Auto = 0, On = 1 };

inline constexpr std::string_view kMediaTypeImage = "public.image";

// What a finished pick carries.
struct PickedMedia {
    std::string mediaType{kMediaTypeImage};
    gfx::Image originalImage;   // the whole picture, with its orientation (camera stills: Right)
    gfx::Image editedImage;     // editing allowed: the centred square of the upright picture
    gfx::Rect cropRect;         // that square in upright pixels
    std::string referenceURL;   // library picks: the asset's URL
    // What the picker's preparation made of the pick on the worker (setPreparation); empty
    // without one.
    std::any prepared;
};

class ImagePicker;

class ImagePickerDelegate {
public:
    virtual ~ImagePickerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePicker& picker, const PickedMedia& info) {}
    virtual void imagePickerControllerDidCancel(ImagePicker& picker) {}
    // A picture was chosen or shot but gave no picture (unreadable, or over the decoders'
    // size limit). Unless overridden this is a cancel, as the phone reports it.
    virtual void imagePickerControllerDidFailToReadPicture(ImagePicker& picker) { imagePickerControllerDidCancel(picker); }
};

class ImagePicker : public std::enable_shared_from_this<ImagePicker> {
public:
    static std::shared_ptr<ImagePicker> create() { return std::shared_ptr<ImagePicker>(new ImagePicker); }

    // The library is always there; the camera while the stand-in camera has a frame source.
    static bool isSourceTypeAvailable(ImagePickerSourceType type);
    // {"public.image"} for an available source, else empty.
    static std::vector<std::string> availableMediaTypesForSourceType(ImagePickerSourceType type);
    static bool isCameraDeviceAvailable(ImagePickerCameraDevice device);
    static bool isFlashAvailableForCameraDevice(ImagePickerCameraDevice device);

    ImagePickerSourceType sourceType() const { return source_; }
    void setSourceType(ImagePickerSourceType type) { source_ = type; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool on) { allowsEditing_ = on; }
    ImagePickerCameraDevice cameraDevice() const { return device_; }
    // Ignored when that camera is not available.
    void setCameraDevice(ImagePickerCameraDevice device);
    ImagePickerFlashMode cameraFlashMode() const { return flash_; }
    void setCameraFlashMode(ImagePickerFlashMode mode) { flash_ = mode; }
    bool showsCameraControls() const { return showsCameraControls_; }
    void setShowsCameraControls(bool on) { showsCameraControls_ = on; }

    // Work the delegate wants done with a pick before it hears of it: run on the worker that
    // read the picture, never on the main thread, with the finished pick (its pictures filled
    // in); what it gives reaches the delegate as PickedMedia::prepared in the same call as
    // before. So turning, cutting, scaling or encoding a whole photo holds no main-thread turn.
    // It must not touch views or screens: give it the values it needs.
    using Preparation = std::function<std::any(const PickedMedia& picked)>;
    void setPreparation(Preparation prepare) { prepare_ = std::move(prepare); }

    // Held weakly.
    void setDelegate(std::weak_ptr<ImagePickerDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<ImagePickerDelegate> delegate() const { return delegate_.lock(); }

    // The person's actions. Each ends in one delegate call on the main thread, in a later turn:
    // finished with the picture, or cancelled when nothing usable was chosen.
    // Camera source: a still of the stand-in camera (cancel when it has no source).
    void takePicture();
    // Library source: a library asset, or a picture file chosen some other way.
    void pickAsset(const AssetPtr& asset);
    void pickFile(const std::filesystem::path& path);
    // The delegate hears of the cancel; a pick still being read or prepared is dropped.
    void cancel();
    // The picker's screen went away (dismissed, or gone) without a choice: a pick still being
    // read or prepared is dropped and the delegate hears nothing. Picks made afterwards (a
    // picker shown again) are delivered as usual. Main thread.
    void close();

private:
    ImagePicker() = default;
    // The person chose something; a missing picture is a failure to read it. `round`: the
    // picker's round when the person acted; a pick of an earlier round (cancelled or closed
    // since) is dropped. `prepare`: the preparation as it was when the person acted.
    void finishWith(gfx::Image original, std::string referenceURL, bool editing, uint64_t round,
                    const Preparation& prepare);
    // Whether a pick of `round` still counts (nothing cancelled or closed since). Any thread.
    bool isCurrent(uint64_t round) const { return round_.load(std::memory_order_acquire) == round; }

    ImagePickerSourceType source_ = ImagePickerSourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    ImagePickerCameraDevice device_ = ImagePickerCameraDevice::Rear;
    ImagePickerFlashMode flash_ = ImagePickerFlashMode::Auto;
    bool showsCameraControls_ = true;
    std::weak_ptr<ImagePickerDelegate> delegate_;
    Preparation prepare_;
    // Moves on at every cancel and close, on the main thread; a pick carries the round it was
    // made in and reaches the delegate only while that round lasts.
    std::atomic<uint64_t> round_{0};
};

}  // namespace media
