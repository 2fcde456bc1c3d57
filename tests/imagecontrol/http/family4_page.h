// A family-4 camera's CGI settings page: two sections, six values.
#pragma once

namespace pv::http::test {

inline constexpr char kFamily4Page[] =
    "[Network]\r\nIP=10.0.0.2\r\nMask=255.255.255.0\r\n[Video]\r\nIP=1\r\nRate=30\r\n";

}  // namespace pv::http::test
