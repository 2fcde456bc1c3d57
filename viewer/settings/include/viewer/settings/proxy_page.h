// The proxy page: whether the image controls reach the cameras through an
// HTTP proxy, its address and port, and whether local cameras bypass it. A
// successful apply stores the values and gives them to all sixteen image
// controls; with the proxy off the stored address and port stay.
#pragma once

#include <QObject>

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class ProxyPage {
public:
    explicit ProxyPage(ViewerContext& context);

    void LoadProxyPage();
    bool ProxyChanged() const;
    // The port is a whole number from 1 to 65535; else a message, the port
    // box in focus with its text selected, and false.
    bool CheckProxySetting();
    bool ApplyProxyServer();

private:
    void EnableProxyBoxes(bool enabled);

    // The context of the page's connections and key watches: they end
    // with the page.
    QObject life_;
    ViewerContext& c_;
};

}  // namespace pv::viewer
