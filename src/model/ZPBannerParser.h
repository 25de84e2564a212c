#pragma once
#include <memory>
#include <optional>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/ZPArticle.h"
#include "model/ZPBanner.h"
#include "model/ZPCartoonGroup.h"
#include "model/ZPCartoonGroupDetail.h"

// Turns the comic replies into records. Every operation takes the whole reply and gives
// nothing unless its "status" is true; wrong-kind entries read as empty, so no reply breaks
// a record. The two comic parsers measure each comic's body for the width it is shown at.
class ZPBannerParser {
public:
    using Banners = std::vector<std::shared_ptr<ZPBanner>>;
    using Groups = std::vector<std::shared_ptr<ZPCartoonGroup>>;
    using Details = std::vector<std::shared_ptr<ZPCartoonGroupDetail>>;
    using Articles = std::vector<std::shared_ptr<ZPArticle>>;

    // "result": banner objects, in reply order (with the high-resolution picture).
    static std::optional<Banners> parseBannerByArrDic(const nlohmann::json& reply);
    // "result": group objects, in reply order.
    static std::optional<Groups> parseCartoonGroupByDic(const nlohmann::json& reply);
    // "result": one group object, as a one-element list.
    static std::optional<Groups> parseSimpleCartoonGroupByDic(const nlohmann::json& reply);
    // "result": a group's entry objects, in reply order.
    static std::optional<Details> parseCartoonGroupDetailByDic(const nlohmann::json& reply);
    // "result": comic objects, each with its body measured for `width` points; these also
    // carry author_user_id ("author_id").
    static std::optional<Articles> parseArticleGroupByDic(const nlohmann::json& reply, float width);
    // "result": one comic object with its body measured for `width`; author_user_id stays 0.
    static std::shared_ptr<ZPArticle> parseArticleByDic(const nlohmann::json& reply, float width);

    // The body of one comic object ("article"."content"."content") measured for `width`:
    // text blocks take the height of their text at width - 16 in the 16-point system font,
    // pictures are scaled down to width - 16 (never up); other blocks and pictures without
    // an address are dropped. Sets contentOfArticle and heightOfArticle.
    static void measureArticleBody(ZPArticle& article, const nlohmann::json& comic, float width);
};
