/*
 * Copies the live connection settings into plain structs that the HTTP and stream code can keep
 * while properties go on changing. Fields are read one after another without a common lock, so a
 * property put during a copy can leave old and new values side by side. The stream request
 * contains the HTTP settings, so a field added there reaches both.
 */
#include "imagecontrol/control/connection_settings.h"

namespace pv::imagecontrol {

http::HttpSettings ConnectionSettings::Http() const {
    http::HttpSettings settings;
    settings.remoteHost = RemoteHost.get();
    settings.remotePort = RemotePort.load();
    settings.enableProxy = EnableProxy.load();
    settings.localCamera = LocalCamera.load();
    settings.bypassProxyServer = BypassProxyServer.load();
    settings.proxyServerAddress = ProxyServerAddress.get();
    settings.proxyPort = ProxyPort.load();
    settings.connTimeOut = ConnTimeOut.load();
    settings.timeOut = TimeOut.load();
    settings.userName = UserName.get();
    settings.password = Password.get();
    return settings;
}

fetch::StreamRequest ConnectionSettings::Stream() const {
    fetch::StreamRequest request;
    request.http = Http();
    request.family = Protocol.load();
    request.videoPath = VideoPath.get();
    request.cameraNumber = ConnectCameraNoForServer.load();
    return request;
}

fetch::StreamPacing ConnectionSettings::Pacing() const {
    fetch::StreamPacing pacing;
    pacing.displayDelayMs = DisplayDelay.load();
    // Both time-outs pass unconverted as seconds, while the two delays are milliseconds.
    pacing.timeOutSeconds = TimeOut.load();
    pacing.connTimeOutSeconds = ConnTimeOut.load();
    pacing.reconnectDelayMs = ReconnectDelay.load();
    return pacing;
}

}  // namespace pv::imagecontrol
