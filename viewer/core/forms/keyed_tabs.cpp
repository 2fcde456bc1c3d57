/*
 * A tab widget whose pages carry a text key beside their caption. Callers number the pages from 1
 * while Qt counts from 0, so the methods shift by one in both directions. The keys sit in a list
 * parallel to the tabs, and AddPage keeps the two in step by appending to both.
 */
#include "viewer/core/forms/keyed_tabs.h"

#include <QTabBar>

namespace pv::viewer {

KeyedTabs::KeyedTabs(QWidget* parent) : QTabWidget(parent) {}

int KeyedTabs::AddPage(QWidget* page, std::string_view key, std::string_view caption) {
    addTab(page, QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    keys_.emplace_back(key);
    return count();
}

void KeyedTabs::SetKey(int index, std::string_view key) {
    if (index >= 1 && index <= static_cast<int>(keys_.size())) {
        keys_[static_cast<std::size_t>(index - 1)] = std::string(key);
    }
}

std::string KeyedTabs::Key(int index) const {
    if (index >= 1 && index <= static_cast<int>(keys_.size())) {
        return keys_[static_cast<std::size_t>(index - 1)];
    }
    return {};
}

// With duplicate keys the first match wins; an unknown key leaves the current tab as it was.
bool KeyedTabs::SelectKey(std::string_view key) {
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) {
            setCurrentIndex(static_cast<int>(i));
            return true;
        }
    }
    return false;
}

std::string KeyedTabs::SelectedKey() const {
    // With no current tab Qt gives -1, so Key gets 0 and returns an empty string.
    return Key(currentIndex() + 1);
}

void KeyedTabs::SetCaption(int index, std::string_view caption) {
    if (index >= 1 && index <= count()) {
        setTabText(index - 1,
                   QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
    }
}

void KeyedTabs::HideHeaders() {
    tabBar()->hide();
}

}  // namespace pv::viewer
