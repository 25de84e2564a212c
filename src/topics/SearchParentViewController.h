#pragma once
#include <memory>

#include "platform/ui/ViewController.h"

class SearchHuaTiFromShareViewControllerDelete;

// What the topic search and the topic chooser share: `bIsLoading` is set while their results
// list waits for a search reply, and both refuse every edit of their search text meanwhile.
class SearchParentViewController : public ui::ViewController {
public:
    bool bIsLoading = false;
    // The screen told of a chosen topic (the chooser's opener); none for the search.
    virtual std::shared_ptr<SearchHuaTiFromShareViewControllerDelete> chooserDelegate() const { return nullptr; }
};
