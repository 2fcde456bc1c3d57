// The camera families, the values of the Protocol property: the family picks
// every transport of a camera.
#pragma once

#include <cstdint>

namespace pv::imagecontrol {

enum Family : int32_t {
    kFamilyProprietary = 0,  // own UDP/TCP protocol
    kFamilyHttpJpeg = 1,     // "/VIDEO.CGI"
    kFamilyHttpMjpeg = 2,    // "/mjpeg.cgi"
    kFamilyUlvond = 3,       // video through the MPEG-4 viewer control
    kFamilyGoform = 4,       // multipart "/goform/video2"
    kFamilySystemPages = 5,  // "system_" CGI pages; no pictures here
    kFamilyPeerServer = 50,  // another viewer's picture server
};

}  // namespace pv::imagecontrol
