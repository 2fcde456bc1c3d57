#include "viewer/settings/web_engine_page.h"

#include <QCoreApplication>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

namespace pv::viewer {

namespace {

// The browser engine starts its own processes when its first view is made,
// so the view is made when the first page is to be shown, not at the
// program's start.
class EngineWebPage : public WebPageView {
public:
    explicit EngineWebPage(QWidget& placeholder) : placeholder_(&placeholder) {}

    void Navigate(const std::string& address) override {
        // A camera's page address holds a backslash before the page name;
        // web browsers read it in an http address as the path's slash.
        QString url = QString::fromStdString(address);
        url.replace('\\', '/');
        if (QWebEngineView* view = View()) {
            view->setUrl(QUrl(url));
        }
    }
    void Stop() override {
        if (view_ != nullptr) {
            view_->stop();
        }
    }
    void Refresh() override {
        if (view_ != nullptr) {
            view_->reload();
        }
    }
    void Focus() override {
        if (view_ != nullptr) {
            view_->setFocus();
        }
    }

private:
    QWebEngineView* View() {
        if (view_ == nullptr && placeholder_ != nullptr) {
            view_ = new QWebEngineView(placeholder_->parentWidget());
            view_->setObjectName("WebBrowser1View");
            view_->setGeometry(placeholder_->geometry());
            placeholder_->hide();
            view_->show();
        }
        return view_;
    }

    // Both owned by the panel, as every widget of the window.
    QPointer<QWidget> placeholder_;
    QPointer<QWebEngineView> view_;
};

}  // namespace

void PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::unique_ptr<WebPageView> MakeEngineWebPage(QWidget& placeholder) {
    return std::make_unique<EngineWebPage>(placeholder);
}

}  // namespace pv::viewer
