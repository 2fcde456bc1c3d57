// The request layer pointed at the loopback test camera: the request
// settings it copies, the place of its errors, and the session over them.
#pragma once

#include <atomic>
#include <memory>

#include "http_server.h"
#include "imagecontrol/http/cgi_session.h"

namespace pv::http::test {

struct CameraFixture {
    CameraFixture() {
        settings.remoteHost = testkit::HttpServer::kHost;
        settings.remotePort = camera.port();
        settings.timeOut = 1;
        settings.connTimeOut = 1;
        settings.userName = "admin";
        settings.password = "kelpo";
    }
    int32_t longErrCode() const { return errors->load(); }
    CgiTexts& texts() { return http.texts(); }
    int parameterCount() {
        return http.WithParameters([](ParameterTable& t) { return t.count(); });
    }

    testkit::HttpServer camera;
    HttpSettings settings;
    std::shared_ptr<std::atomic<int32_t>> errors = std::make_shared<std::atomic<int32_t>>(0);
    CgiSession http{[this] { return settings; }, errors};
};

}  // namespace pv::http::test
