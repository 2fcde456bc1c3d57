// A control's shared state pointed at the loopback test camera, with the
// request layer over it.
#pragma once

#include <memory>

#include "http_server.h"
#include "imagecontrol/control/control_settings.h"
#include "imagecontrol/control/server_state.h"
#include "imagecontrol/http/cgi_session.h"

namespace pv::http::test {

struct CameraFixture {
    CameraFixture() {
        imagecontrol::ServerState& s = *state;
        s.RemoteHost.set(testkit::HttpServer::kHost);
        s.RemotePort = camera.port();
        s.TimeOut = 1;
        s.ConnTimeOut = 1;
        s.Protocol = imagecontrol::kFamilyGoform;
        s.UserName.set("admin");
        s.Password.set("kelpo");
    }

    testkit::HttpServer camera;
    std::shared_ptr<imagecontrol::ServerState> state =
        std::make_shared<imagecontrol::ServerState>(imagecontrol::ControlSettings{});
    CgiSession http{state};
};

}  // namespace pv::http::test
