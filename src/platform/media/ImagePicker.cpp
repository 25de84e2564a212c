#include "platform/media/ImagePicker.h"

#include <algorithm>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/media/Camera.h"

namespace media {
namespace image_picker {

constexpr std::size_t kMaxPickedFileBytes = std::size_t{64} << 20;

CaptureDevicePosition positionOf(ImagePickerCameraDevice device) {
    return device == ImagePickerCameraDevice::Front ? CaptureDevicePosition::Front : CaptureDevicePosition::Back;
}

}  // namespace image_picker

using namespace image_picker;

bool ImagePicker::isSourceTypeAvailable(ImagePickerSourceType type) {
    if (type == ImagePickerSourceType::Camera) return CameraFrames::hasSource();
    return true;
}

std::vector<std::string> ImagePicker::availableMediaTypesForSourceType(ImagePickerSourceType type) {
    if (!isSourceTypeAvailable(type)) return {};
    return {std::string(kMediaTypeImage)};
}

bool ImagePicker::isCameraDeviceAvailable(ImagePickerCameraDevice device) {
    return CaptureDevice::isAvailable(positionOf(device));
}

bool ImagePicker::isFlashAvailableForCameraDevice(ImagePickerCameraDevice device) {
    return isCameraDeviceAvailable(device) && CaptureDevice::hasFlash(positionOf(device));
}

void ImagePicker::setCameraDevice(ImagePickerCameraDevice device) {
    if (isCameraDeviceAvailable(device)) device_ = device;
}

void ImagePicker::takePicture() {
    const gfx::Image frame = source_ == ImagePickerSourceType::Camera ? CameraFrames::takeFrame() : gfx::Image();
    auto weak = weak_from_this();
    base::DispatchQueue::global()->async([weak, frame, editing = allowsEditing_, prepare = prepare_] {
        if (auto self = weak.lock()) self->finishWith(CameraFrames::stillFromFrame(frame), {}, editing, true, prepare);
    });
}

void ImagePicker::pickAsset(const AssetPtr& asset) {
    auto weak = weak_from_this();
    base::DispatchQueue::global()->async([weak, asset, editing = allowsEditing_, prepare = prepare_] {
        auto self = weak.lock();
        if (!self) return;
        if (!asset) return self->finishWith({}, {}, false);
        const AssetRepresentation& rep = asset->defaultRepresentation();
        const gfx::Image stored = rep.fullResolutionImage();
        self->finishWith(stored ? stored.withScale(rep.scale(), rep.orientation()) : gfx::Image(), asset->assetURL(),
                         editing, true, prepare);
    });
}

void ImagePicker::pickFile(const std::filesystem::path& path) {
    auto weak = weak_from_this();
    base::DispatchQueue::global()->async([weak, path, editing = allowsEditing_, prepare = prepare_] {
        auto self = weak.lock();
        if (!self) return;
        auto data = base::FileManager::readFile(path, kMaxPickedFileBytes);
        gfx::Image image =
            data ? gfx::Image::fromData(std::string_view(*data), 1.0, gfx::PictureUse::LibraryPhoto) : gfx::Image();
        if (!image) base::Log::line("Image picker: the chosen file is not a picture");
        self->finishWith(image, {}, editing, true, prepare);
    });
}

void ImagePicker::cancel() { finishWith({}, {}, false, false); }

// A worker (a cancel: the main thread, with nothing to prepare): prepares the result, then
// reports on the main thread.
void ImagePicker::finishWith(gfx::Image original, std::string referenceURL, bool editing, bool picked,
                             const Preparation& prepare) {
    PickedMedia info;
    if (original) {
        info.originalImage = original;
        info.referenceURL = std::move(referenceURL);
        if (editing) {
            const gfx::Image upright = original.fixOrientation();
            const int w = upright.pixelWidth(), h = upright.pixelHeight(), side = std::min(w, h);
            info.cropRect = gfx::Rect((w - side) / 2, (h - side) / 2, side, side);
            info.editedImage = upright.cropped(info.cropRect);
        }
        if (prepare) info.prepared = prepare(info);
    }
    auto weak = weak_from_this();
    base::RunLoop::main().post([weak, info = std::move(info), picked] {
        auto self = weak.lock();
        if (!self) return;
        auto delegate = self->delegate();
        if (!delegate) return;
        if (info.originalImage) delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*self, info);
        else if (picked) delegate->imagePickerControllerDidFailToReadPicture(*self);
        else delegate->imagePickerControllerDidCancel(*self);
    });
}

}  // namespace media
