// A tab control whose pages are chosen by key, as the settings pages and the
// main window's panels are: keys are kept beside the pages (by 1-based
// index); the tab headers may be hidden.
#pragma once

#include <QTabWidget>

#include <string>
#include <string_view>
#include <vector>

namespace pv::viewer {

class KeyedTabs : public QTabWidget {
public:
    explicit KeyedTabs(QWidget* parent = nullptr);

    // Adds a page and returns its 1-based index.
    int AddPage(QWidget* page, std::string_view key, std::string_view caption = {});
    void SetKey(int index, std::string_view key);  // 1-based; outside the range: nothing
    std::string Key(int index) const;
    // Shows the page with that key (the first with it); false when none has it.
    bool SelectKey(std::string_view key);
    std::string SelectedKey() const;
    void SetCaption(int index, std::string_view caption);  // 1-based
    void HideHeaders();

private:
    std::vector<std::string> keys_;
};

}  // namespace pv::viewer
