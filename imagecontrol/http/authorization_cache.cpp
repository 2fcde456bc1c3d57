/*
 * Builds the authorization value under a lock, so that callers take turns reading the cached text,
 * using it and storing it back.
 */
#include "imagecontrol/http/authorization_cache.h"

#include "imagecontrol/http/http_request.h"

namespace pv::http {

std::string AuthorizationCache::ValueFor(std::string_view userName, std::string_view password) {
    std::lock_guard lock(lock_);
    std::string cache = deviceSerialNo_.get();
    std::string value = AuthorizationValue(userName, password, cache);
    deviceSerialNo_.set(cache);
    return value;
}

}  // namespace pv::http
