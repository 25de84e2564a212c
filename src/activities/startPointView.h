#pragma once
#include <memory>
#include <vector>

#include "platform/ui/View.h"

struct WorkDetailData;

namespace ext {
class StarRatingView;
}
namespace ui {
class Label;
}

// The three rating rows of a running activity's entry row: per category its name, up to five
// whole stars and, when wanted, the score. Rating posts every change as "pingfen"; display
// (stars off) shows the viewer's scores or, with workClose, the category averages.
class startPointView : public ui::View {
public:
    static constexpr double kRowPitch = 40;

    explicit startPointView(const gfx::Rect& frame = {});
    ~startPointView() override;

    bool ifShowScore = false;  // the score numbers are visible
    bool ifStopPin = false;    // the stars are disabled (display only)
    bool workClose = false;    // averages ("sum" / "count") instead of the viewer's own scores
    std::vector<std::shared_ptr<ui::Label>> valueArr;
    std::vector<std::shared_ptr<ext::StarRatingView>> starArr;

    // Builds the three rows from the entry's categories; meant to be called once per panel.
    // A reply with fewer than three categories gives empty rows at score 0 for the rest.
    void makeStarWith(const WorkDetailData& data);
    // Value-changed action of every star control.
    void starRatingViewdidChangeValue(ext::StarRatingView& sender);

    const char* typeName() const override { return "startPointView"; }
};
