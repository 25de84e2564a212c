#pragma once
#include <cstdint>
#include <memory>

#include "platform/ui/GestureRecognizer.h"

struct VidoraAndShareData;
struct ThemeSharePicData;
struct WorkDetailData;

namespace ui {
class ImageView;
}

// Tap recognisers that carry what they sit on to the host's action.

// The author's portrait: the author's id.
class TapAuthor : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    int64_t user_id = 0;
    const char* typeName() const override { return "TapAuthor"; }
};

// One picture of a post (or of a contest entry): the picture, its record and 1001 plus the
// picture's position, so that the viewer opens on page num - 1001.
class PicDetailAllOfScreenTap : public ui::TapGestureRecognizer {
public:
    static constexpr int64_t kFirstPicture = 1001;
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    std::shared_ptr<ThemeSharePicData> picDetailData;
    int64_t num = kFirstPicture;
    std::shared_ptr<VidoraAndShareData> vidOraOrShareDetail;
    std::shared_ptr<WorkDetailData> workDetailData;
    const char* typeName() const override { return "PicDetailAllOfScreenTap"; }
};

// A post tile of the own centre's selection mode: the post id, its tile and its check mark.
class UITapGestureRecognizerForCheckVidOra : public ui::TapGestureRecognizer {
public:
    using ui::TapGestureRecognizer::TapGestureRecognizer;
    int64_t vidOra_id = 0;
    std::weak_ptr<ui::ImageView> vidOraImage;
    std::weak_ptr<ui::ImageView> checkFlag;
    const char* typeName() const override { return "UITapGestureRecognizerForCheckVidOra"; }
};
