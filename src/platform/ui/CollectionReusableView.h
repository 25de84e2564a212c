#pragma once
#include <string>

#include "platform/ui/CollectionViewLayout.h"
#include "platform/ui/View.h"

namespace ui {

// A view a collection view reuses: its cells and its supplementary views (section headers
// and footers). The collection view places it from its layout attributes.
class CollectionReusableView : public View {
public:
    explicit CollectionReusableView(const gfx::Rect& frame = {});
    ~CollectionReusableView() override;

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // Views built from an interface file carry the identifier written there.
    void setReuseIdentifier(std::string identifier) { reuseIdentifier_ = std::move(identifier); }

    // Called when the collection view hands the view out again from its reuse queue.
    virtual void prepareForReuse() {}
    // After the collection view placed the view from `attributes`.
    virtual void applyLayoutAttributes(const CollectionViewLayoutAttributes& attributes) {}

    const char* typeName() const override { return "CollectionReusableView"; }

private:
    std::string reuseIdentifier_;
};

}  // namespace ui
