/*
 * Builds a folder holding www/ and a configuration, then has PeerProcess run nginx on it; a failed
 * start leaves started() false. The lambda can run several times, each with a newly picked port,
 * so nginx.conf is written anew for each try. process_ is declared after dir_ and so destroyed
 * first: nginx is stopped before its folder goes.
 */
#include "nginx_site.h"

#include <string>
#include <vector>

namespace pv::testkit {

NginxSite::NginxSite() {
    // Makes www exist before its permissions are set, as fs::permissions throws on a missing path.
    dir_.write("www/.keep", "");
    // nginx's workers run as another user when the test runs as root: the
    // site's folders are readable by all.
    namespace fs = std::filesystem;
    for (const fs::path& folder : {dir_.path(), dir_.path() / "www"}) {
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    }
    started_ = process_.start([&](int port) {
        const std::string d = dir_.path().string();
        std::string conf = "pid " + d + "/nginx.pid;\nerror_log " + d + "/error.log;\n" +
                           "events { worker_connections 32; }\nhttp {\n  access_log off;\n" +
                           "  types { text/html htm html; }\n  default_type text/plain;\n";
        for (const char* temp : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
            conf += "  " + std::string(temp) + "_temp_path " + d + "/" + temp + ";\n";
        }
        conf += "  server {\n    listen 127.0.0.1:" + std::to_string(port) + ";\n    root " + d +
                "/www;\n  }\n}\n";
        dir_.write("nginx.conf", conf);
        // As a daemon, nginx would leave the launched process, and running() would report it gone.
        return std::vector<std::string>{kProgram, "-p",         d, "-c", d + "/nginx.conf",
                                        "-g",     "daemon off;"};
    });
}

void NginxSite::Write(const std::filesystem::path& relative, std::string_view content) const {
    dir_.write(std::filesystem::path("www") / relative, content);
}

}  // namespace pv::testkit
