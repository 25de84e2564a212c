#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

class SearchHuaTiFromShareViewControllerDelete;

// What the topic search and the topic chooser share: `bIsLoading` is set while their results
// list waits for a search reply, and no second search goes out meanwhile. Keys typed then still
// land in the search field; the text they leave is applied (searched) once the reply has come.
class SearchParentViewController : public ui::ViewController {
public:
    bool bIsLoading = false;
    // The screen told of a chosen topic (the chooser's opener); none for the search.
    virtual std::shared_ptr<SearchHuaTiFromShareViewControllerDelete> chooserDelegate() const { return nullptr; }

    // The results list's search or page load has answered or failed (`bIsLoading` is clear).
    void searchDidEnd();

protected:
    // Every edit of the search text goes through here: applied at once, or kept until the
    // running search ends.
    void searchTextDidChange(const std::string& text);
    // Shows the lists for `text`, searching it when it is not blank.
    virtual void applySearchText(const std::string& text) = 0;
    // The text the results list searched last.
    virtual std::string searchedText() const = 0;

private:
    std::optional<std::string> textWhileLoading_;
};
