#pragma once
// What every artwork program shares: writing a picture as PNG (atomically, so a stopped run
// never leaves half a file in resources/) and a round-capped stroke.
#include <filesystem>

#include "platform/base/FileManager.h"
#include "platform/gfx/Context.h"
#include "platform/gfx/Image.h"

namespace artwork {

inline bool writePng(const std::filesystem::path& file, const gfx::Image& image) {
    const auto bytes = image.pngData();
    return !bytes.empty() &&
           base::FileManager::writeAtomically(file, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

inline void stroke(gfx::Context& ctx, const gfx::Path& path, const gfx::Color& color, double width) {
    ctx.setStrokeColor(color);
    ctx.setLineWidth(width);
    ctx.setLineCap(gfx::LineCap::Round);
    ctx.setLineJoin(gfx::LineJoin::Round);
    ctx.strokePath(path);
}

}  // namespace artwork
