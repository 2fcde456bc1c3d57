#include "viewer/settings/web_engine_page.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWebEngineView>

namespace pv::viewer {

namespace {

class EngineWebPage : public WebPageView {
public:
    explicit EngineWebPage(QWidget& placeholder)
        : view_(new QWebEngineView(placeholder.parentWidget())) {
        view_->setObjectName("WebBrowser1View");
        view_->setGeometry(placeholder.geometry());
        placeholder.hide();
        view_->show();
    }

    void Navigate(const std::string& address) override {
        // A camera's page address holds a backslash before the page name;
        // web browsers read it in an http address as the path's slash.
        QString url = QString::fromStdString(address);
        url.replace('\\', '/');
        view_->setUrl(QUrl(url));
    }
    void Stop() override { view_->stop(); }
    void Refresh() override { view_->reload(); }
    void Focus() override { view_->setFocus(); }

private:
    // Owned by the panel, as every widget of the window.
    QWebEngineView* view_;
};

}  // namespace

void PrepareWebEngine() {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

std::unique_ptr<WebPageView> MakeEngineWebPage(QWidget& placeholder) {
    return std::make_unique<EngineWebPage>(placeholder);
}

}  // namespace pv::viewer
