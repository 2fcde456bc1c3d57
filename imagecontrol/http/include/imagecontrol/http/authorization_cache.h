// The Basic authorization value of the web families' requests and its cache,
// the DeviceSerialNo property: the CGI requests and the family-4 stream share
// it, each computing it from its own view of the credentials.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "pv/base/guarded.h"

namespace pv::http {

class AuthorizationCache {
public:
    // The value for `userName`:`password` by the rule of AuthorizationValue
    // (http_request.h): the cached text when there is one, else the Base64
    // of the credentials, which is then cached.
    std::string ValueFor(std::string_view userName, std::string_view password);

    // The DeviceSerialNo property.
    std::string get() const { return deviceSerialNo_.get(); }
    void set(std::string_view text) { deviceSerialNo_.set(text); }

private:
    std::mutex lock_;  // one computation at a time, so one value is cached
    base::TextField<260> deviceSerialNo_{""};
};

}  // namespace pv::http
