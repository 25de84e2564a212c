/*
 * Builds a navigation stack whose first screen is a table with the app's name and service address
 * in its header and one row per service list. On load, every row is fetched at once through
 * ZpRequestFrame, and each reply is turned into Entry values by placeholderEntries. The result
 * updates only its own row, showing a count, or a failure message if the request failed. Tapping a
 * loaded row pushes a ListScreen with a copy of that row's entries, drawn by EntryCell.
 * addTourSteps drives the same path headlessly by tapping the first visible row.
 */
#include "app/PlaceholderRoot.h"

#include <nlohmann/json.hpp>

#include "model/ServiceAddress.h"
#include "platform/base/ReplyValue.h"
#include "platform/base/Weak.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenshotTour.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TableViewController.h"
#include "platform/ui/WebImage.h"
#include "platform/ui/Window.h"
#include "service/ZpRequestFrame.h"

namespace placeholder {
namespace {

// A few of the service's lists, enough to see replies and pictures arrive.
constexpr const char* kPlaceholderActions[] = {"list_recommend_article", "list_friend_article", "list_theme_main",
                                               "list_huodong"};

struct Entry {
    std::string title;
    std::string detail;
    std::string picture;
};

// Returns the first key, in the order given, whose value is a non-empty string; non-string or
// empty values are skipped. For example, {"name":"", "title":"A"} with keys name then title gives
// "A". If no key qualifies, the result is an empty string.
std::string placeholderText(const nlohmann::json& item, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        if (auto it = item.find(key); it != item.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) {
            return it->get<std::string>();
        }
    }
    return {};
}

// The entries of a list reply: "result" as an array, or every array inside a "result"
// object (lists that come in groups).
std::vector<Entry> placeholderEntries(const nlohmann::json& reply) {
    std::vector<Entry> out;
    auto add = [&out](const nlohmann::json& items) {
        for (const auto& item : items) {
            if (!item.is_object()) continue;
            Entry e;
            // The title is taken from the first non-empty of name, hd_name, title or nickname. The
            // detail is taken from nickname or start_time.
            e.title = placeholderText(item, {"name", "hd_name", "title", "nickname"});
            e.detail = placeholderText(item, {"nickname", "start_time"});
            // An item with only a nickname would otherwise show it twice: with nickname "x", both
            // title and detail are "x", so the detail is cleared.
            if (e.detail == e.title) e.detail.clear();
            if (auto article = item.find("article"); article != item.end() && article->is_object()) {
                // An article's description, when present, replaces the detail chosen above.
                if (auto text = placeholderText(*article, {"description"}); !text.empty()) e.detail = text;
                if (auto pics = article->find("pic_list"); pics != article->end() && pics->is_array() && !pics->empty()) {
                    // Only the first picture in pic_list is used, preferring path_t over path.
                    e.picture = placeholderText(pics->front(), {"path_t", "path"});
                }
            }
            if (e.picture.empty()) e.picture = placeholderText(item, {"path2", "path", "path_square"});
            // An item with no title text falls back to "#" followed by its article_id.
            if (e.title.empty()) e.title = "#" + std::to_string(base::integerValue(item, "article_id"));
            out.push_back(std::move(e));
        }
    };
    const auto result = reply.find("result");
    // A reply without "result" gives no entries. A "result" that is neither an array nor an object
    // also gives none.
    if (result == reply.end()) return out;
    if (result->is_array()) add(*result);
    if (result->is_object()) {
        // Grouped lists are flattened: every array member of the object is appended in the
        // object's iteration order, and non-array members are ignored.
        for (const auto& [key, value] : result->items()) {
            if (value.is_array()) add(value);
        }
    }
    return out;
}

class EntryCell : public ui::TableViewCell {
public:
    // Fixed frames lay out the row: a 48-point picture at x 15 and two labels starting at x 75.
    // The reuse identifier "entry" must match the one ListScreen dequeues with.
    EntryCell() : TableViewCell(ui::TableViewCellStyle::Default, "entry") {
        picture_ = std::make_shared<ui::ImageView>(gfx::Rect(15, 6, 48, 48));
        picture_->setContentMode(ui::ContentMode::ScaleAspectFill);
        picture_->setClipsToBounds(true);
        picture_->setBackgroundColor(gfx::Color::withWhite(0.92f));
        title_ = std::make_shared<ui::Label>(gfx::Rect(75, 8, 285, 22));
        title_->setFont(gfx::Font::system(16));
        detail_ = std::make_shared<ui::Label>(gfx::Rect(75, 32, 285, 18));
        detail_->setFont(gfx::Font::system(12));
        detail_->setTextColor(gfx::Color::gray());
        for (const auto& v : {std::static_pointer_cast<ui::View>(picture_), std::static_pointer_cast<ui::View>(title_),
                              std::static_pointer_cast<ui::View>(detail_)}) {
            contentView()->addSubview(v);
        }
    }
    void show(const Entry& entry) {
        title_->setText(entry.title);
        detail_->setText(entry.detail);
        ui::setImageWithURL(*picture_, entry.picture);
    }

private:
    std::shared_ptr<ui::ImageView> picture_;
    std::shared_ptr<ui::Label> title_, detail_;
};

// One list's entries.
class ListScreen : public ui::TableViewController {
public:
    // The screen's title is the action name the list was fetched with.
    ListScreen(std::string action, std::vector<Entry> entries) : entries_(std::move(entries)) { setTitle(action); }
    // Sixty points fits the cell's 48-point picture placed at y 6, leaving 6 points below (6 + 48
    // + 6 = 60).
    void viewDidLoad() override { tableView()->setRowHeight(60); }
    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(entries_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        // A reused cell that is not an EntryCell casts to null, and then a new one is made.
        auto cell = std::dynamic_pointer_cast<EntryCell>(table.dequeueReusableCellWithIdentifier("entry"));
        if (!cell) cell = std::make_shared<EntryCell>();
        cell->show(entries_[static_cast<size_t>(ip.row)]);
        return cell;
    }
    const char* typeName() const override { return "PlaceholderListScreen"; }

private:
    std::vector<Entry> entries_;
};

// The first screen: name, address, and the lists as they arrive.
class RootScreen : public ui::TableViewController {
public:
    RootScreen() { setTitle(ui::Device::bundleDisplayName()); }

    void viewDidLoad() override {
        auto table = tableView();
        auto header = std::make_shared<ui::View>(gfx::Rect(0, 0, table->bounds().width(), 96));
        header->setBackgroundColor(gfx::Color::groupTableViewBackground());
        auto name = std::make_shared<ui::Label>(gfx::Rect(15, 16, header->bounds().width() - 30, 32));
        name->setFont(gfx::Font::boldSystem(24));
        name->setText(ui::Device::bundleDisplayName());
        auto address = std::make_shared<ui::Label>(gfx::Rect(15, 52, header->bounds().width() - 30, 28));
        address->setFont(gfx::Font::system(13));
        address->setTextColor(gfx::Color::darkGray());
        address->setText("service  " + ServiceAddress::baseAddress());
        header->addSubview(name);
        header->addSubview(address);
        table->setTableHeaderView(header);
        // Each action gets a row in a pending state, with status "…" and loaded false, until its
        // reply arrives.
        for (const char* action : kPlaceholderActions) rows_.push_back({action, "…", {}, false});
        // All requests start together, and replies may come back in any order. Each handler
        // carries its row index, so it updates only that row.
        for (size_t i = 0; i < rows_.size(); ++i) fetch(i);
    }

    long numberOfRowsInSection(ui::TableView&, long) override { return static_cast<long>(rows_.size()); }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override {
        const Row& row = rows_[static_cast<size_t>(ip.row)];
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle);
        cell->textLabel()->setText(row.action);
        cell->detailTextLabel()->setText(row.status);
        if (row.loaded) cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        const Row& row = rows_[static_cast<size_t>(ip.row)];
        // A pending or failed row cannot be opened; the tap is only undone.
        if (!row.loaded) {
            table.deselectRowAtIndexPath(ip, true);
            return;
        }
        // The pushed list gets its own copy of the entries, so a later reload of the row does not
        // change it.
        navigationController()->pushViewController(std::make_shared<ListScreen>(row.action, row.entries), true);
    }
    const char* typeName() const override { return "PlaceholderRootScreen"; }

private:
    struct Row {
        std::string action;
        std::string status;
        std::vector<Entry> entries;
        bool loaded;
    };

    // The success handler parses the reply and returns a closure that is applied later to update
    // the screen. Both the handler and the closure hold the screen weakly, so a screen already
    // gone is neither kept alive nor touched.
    void fetch(size_t index) {
        auto self = std::static_pointer_cast<RootScreen>(shared_from_this());
        ZpRequestFrame::Call call;
        call.action = rows_[index].action;
        ZpRequestFrame::send(
            std::move(call),
            [weak = std::weak_ptr(self), index](const nlohmann::json& reply) -> std::function<void()> {
                auto entries = placeholderEntries(reply);
                return [weak, index, entries = std::move(entries)]() mutable {
                    if (auto screen = weak.lock()) screen->show(index, std::move(entries));
                };
            },
            [weak = std::weak_ptr(self), index](const std::optional<base::Error>& error) {
                // An absent error is reported as "no answer".
                if (auto screen = weak.lock()) screen->fail(index, error ? error->localizedDescription() : "no answer");
            });
    }
    void show(size_t index, std::vector<Entry> entries) {
        Row& row = rows_[index];
        // The status counts the entries: 1 gives "1 entry", while 0 or 3 give "0 entries" or "3
        // entries".
        row.status = std::to_string(entries.size()) + (entries.size() == 1 ? " entry" : " entries");
        row.entries = std::move(entries);
        row.loaded = true;
        tableView()->reloadData();
    }
    // loaded stays false, so a failed row keeps refusing taps.
    void fail(size_t index, std::string message) {
        rows_[index].status = "failed: " + message;
        tableView()->reloadData();
    }

    std::vector<Row> rows_;
};

class Delegate : public ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(ui::Application&, const nlohmann::json&) override {
        // The window covers the device screen, and its root is a navigation controller so that
        // rows can push lists.
        auto window = std::make_shared<ui::Window>(ui::Device::screenBounds());
        window->setBackgroundColor(gfx::Color::white());
        window->setRootViewController(std::make_shared<ui::NavigationController>(std::make_shared<RootScreen>()));
        setWindow(window);
        window->makeKeyAndVisible();
        return true;
    }
};

}  // namespace

std::shared_ptr<ui::ApplicationDelegate> makeApplicationDelegate() { return std::make_shared<Delegate>(); }

// The step succeeds only if tapping the first visible row pushes a screen. If that row's list has
// not loaded yet, the tap only deselects and the step reports false. It also reports false when no
// key window, navigation root, RootScreen or visible cell is found.
void addTourSteps(ui::ScreenshotTour& tour) {
    tour.addStep("pushed", [](ui::ScreenshotTour& t) {
        ui::Window* window = ui::Window::keyWindow();
        auto nav = window ? std::dynamic_pointer_cast<ui::NavigationController>(window->rootViewController()) : nullptr;
        auto root = nav ? std::dynamic_pointer_cast<RootScreen>(nav->viewControllers().front()) : nullptr;
        if (!root) return false;
        auto cells = root->tableView()->visibleCells();
        if (cells.empty()) return false;
        t.tapView(*cells.front());
        t.settle();
        return nav->viewControllers().size() > 1;
    });
}

}  // namespace placeholder
