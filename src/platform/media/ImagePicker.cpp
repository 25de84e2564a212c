/*
 * Answers picker queries from the camera and capture-device state, and turns each person's choice
 * (shot, asset or file) into one delegate call. A choice is read and prepared on a global-queue
 * worker, then reported on the main thread. Each pick carries the picker's round plus the editing
 * flag and preparation as they were when the person acted. cancel and close advance the round, so
 * a pick made before either is dropped at whichever of its three checks comes next. Only weak
 * references are captured, so a picker that is gone is not called.
 */
#include "platform/media/ImagePicker.h"

#include <algorithm>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/media/Camera.h"

namespace media {
namespace image_picker {

// Most bytes read from a file the person picked (64 MiB).
constexpr std::size_t kMaxPickedFileBytes = std::size_t{64} << 20;

CaptureDevicePosition positionOf(ImagePickerCameraDevice device) {
    // Rear and any other value map to the back camera.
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
    // The frame is taken and advanced on the calling thread, in press order. A non-camera source
    // gives a null frame, which ends as a failure to read.
    const gfx::Image frame = source_ == ImagePickerSourceType::Camera ? CameraFrames::takeFrame() : gfx::Image();
    auto weak = weak_from_this();
    base::DispatchQueue::global()->async([weak, frame, editing = allowsEditing_, round = round_.load(), prepare = prepare_] {
        auto self = weak.lock();
        if (!self || !self->isCurrent(round)) return;
        self->finishWith(CameraFrames::stillFromFrame(frame), {}, editing, round, prepare);
    });
}

void ImagePicker::pickAsset(const AssetPtr& asset) {
    auto weak = weak_from_this();
    base::DispatchQueue::global()->async([weak, asset, editing = allowsEditing_, round = round_.load(), prepare = prepare_] {
        auto self = weak.lock();
        if (!self || !self->isCurrent(round)) return;
        // A null asset reports a failure to read, with no editing or preparation.
        if (!asset) return self->finishWith({}, {}, false, round, {});
        const AssetRepresentation& rep = asset->defaultRepresentation();
        const gfx::Image stored = rep.fullResolutionImage();
        // fullResolutionImage returns the bitmap tagged Up at scale 1, so the representation's
        // scale and orientation are put back here.
        self->finishWith(stored ? stored.withScale(rep.scale(), rep.orientation()) : gfx::Image(), asset->assetURL(),
                         editing, round, prepare);
    });
}

void ImagePicker::pickFile(const std::filesystem::path& path) {
    auto weak = weak_from_this();
    base::DispatchQueue::global()->async([weak, path, editing = allowsEditing_, round = round_.load(), prepare = prepare_] {
        auto self = weak.lock();
        if (!self || !self->isCurrent(round)) return;
        auto data = base::FileManager::readFile(path, kMaxPickedFileBytes);
        gfx::Image image =
            data ? gfx::Image::fromData(std::string_view(*data), 1.0, gfx::PictureUse::LibraryPhoto) : gfx::Image();
        if (!image) base::Log::line("Image picker: the chosen file is not a picture");
        self->finishWith(image, {}, editing, round, prepare);
    });
}

void ImagePicker::cancel() {
    // A pick on its way belongs to the round that ends here.
    round_.fetch_add(1, std::memory_order_acq_rel);
    auto weak = weak_from_this();
    base::RunLoop::main().post([weak] {
        auto self = weak.lock();
        auto delegate = self ? self->delegate() : nullptr;
        if (delegate) delegate->imagePickerControllerDidCancel(*self);
    });
}

// Only drops picks in flight; no delegate call follows.
void ImagePicker::close() { round_.fetch_add(1, std::memory_order_acq_rel); }

// On a worker: prepares the result, then reports on the main thread, unless the round of the
// pick ended meanwhile (cancelled or closed): then nothing more is prepared or delivered.
void ImagePicker::finishWith(gfx::Image original, std::string referenceURL, bool editing, uint64_t round,
                             const Preparation& prepare) {
    PickedMedia info;
    // A null original leaves `info` empty, and the delegate then hears of a failure to read.
    if (original) {
        info.originalImage = original;
        info.referenceURL = std::move(referenceURL);
        if (editing) {
            const gfx::Image upright = original.fixOrientation();
            const int w = upright.pixelWidth(), h = upright.pixelHeight(), side = std::min(w, h);
            // Example: an upright 400 × 300 picture gives side 300 and the crop (50, 0, 300, 300).
            info.cropRect = gfx::Rect((w - side) / 2, (h - side) / 2, side, side);
            info.editedImage = upright.cropped(info.cropRect);
        }
        // The preparation is skipped if the round already ended, since its result would be
        // dropped.
        if (prepare && isCurrent(round)) info.prepared = prepare(info);
    }
    // Checked again because the preparation may have taken long enough for a cancel or close to
    // happen.
    if (!isCurrent(round)) return;
    auto weak = weak_from_this();
    base::RunLoop::main().post([weak, info = std::move(info), round] {
        auto self = weak.lock();
        // A third check on the main thread catches a cancel or close between posting and running.
        if (!self || !self->isCurrent(round)) return;
        auto delegate = self->delegate();
        if (!delegate) return;
        if (info.originalImage) delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*self, info);
        else delegate->imagePickerControllerDidFailToReadPicture(*self);
    });
}

}  // namespace media
