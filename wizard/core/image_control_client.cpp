/*
 * Gives the image control's properties and methods typed C++ signatures. A call packs its
 * arguments into variants, goes out through Get, Put or Call with a constant from the member
 * table, and has its answer unpacked by TextOf or LongOf. No state is kept here: what a caller
 * puts, such as a host or a form parameter, goes straight to the control, so the order in which
 * callers make their calls matters. Result codes are handed back unjudged, and it is the callers
 * that compare them with values such as kControlDone.
 */
#include "wizard/core/image_control_client.h"

#include <array>

namespace pv::wizard {

using dispatch::ClientMember;

namespace {

namespace member {
// Each constant pairs a member's name with its number. The numbers follow no order here and are
// all different, so a new member needs the control's own number, not the next free one. The nested
// namespace is needed because the class has methods of the same names: inside them a plain
// RemoteHost would mean the method, while member::RemoteHost means the constant.
constexpr ClientMember RemoteHost{"RemoteHost", 0x1};
constexpr ClientMember RemotePort{"RemotePort", 0x2};
constexpr ClientMember RemoteWebPort{"RemoteWebPort", 0xac};
constexpr ClientMember Protocol{"Protocol", 0x50};
constexpr ClientMember MACAddress{"MACAddress", 0xc};
constexpr ClientMember UserName{"UserName", 0x2c};
constexpr ClientMember Password{"Password", 0x2d};
constexpr ClientMember DeviceSerialNo{"DeviceSerialNo", 0xa3};
constexpr ClientMember TimeOut{"TimeOut", 0x3};
constexpr ClientMember CGIAPNAME{"CGIAPNAME", 0x9f};
constexpr ClientMember longErrCode{"longErrCode", 0xaa};
constexpr ClientMember Wireless_Support{"Wireless_Support", 0x88};
constexpr ClientMember FoundIndex{"FoundIndex", 0x18};
constexpr ClientMember FoundIPAddress{"FoundIPAddress", 0x2f};
constexpr ClientMember FoundDeviceName{"FoundDeviceName", 0x30};
constexpr ClientMember FoundServerModel{"FoundServerModel", 0x3f};
constexpr ClientMember FoundFWVersion{"FoundFWVersion", 0x40};
constexpr ClientMember FoundHWVersion{"FoundHWVersion", 0x51};
constexpr ClientMember FoundROMVersion{"FoundROMVersion", 0x52};
// Not the same member as MACAddress above: the found value has 0x17 and the one that is put has
// 0xc. The same holds for Protocol and FoundProtocol.
constexpr ClientMember FoundMACAddress{"FoundMACAddress", 0x17};
constexpr ClientMember FoundProtocol{"FoundProtocol", 0x62};
constexpr ClientMember FoundWebPort{"FoundWebPort", 0xc9};
constexpr ClientMember FoundDevServerStatus{"FoundDevServerStatus", 0x9a};
constexpr ClientMember FoundString{"FoundString", 0xb0};
constexpr ClientMember SearchDevice{"SearchDevice", 0x8};
constexpr ClientMember ProbeDevice{"ProbeDevice", 0x4};
constexpr ClientMember SearchLocalIP{"SearchLocalIP", 0x92};
constexpr ClientMember GetLocalIP{"GetLocalIP", 0x93};
constexpr ClientMember GetLocalMask{"GetLocalMask", 0x94};
constexpr ClientMember GetLocalGW{"GetLocalGW", 0xc8};
constexpr ClientMember GetLocalUUID{"GetLocalUUID", 0x7f};
constexpr ClientMember SetLocalUUID{"SetLocalUUID", 0x80};
constexpr ClientMember IsRequireAuthenticationBroadcast{"IsRequireAuthenticationBroadcast", 0x6d};
constexpr ClientMember CheckPasswordBroadcast{"CheckPasswordBroadcast", 0x6c};
constexpr ClientMember CheckPasswordMulticast{"CheckPasswordMulticast", 0x7c};
constexpr ClientMember SetIPAddress{"SetIPAddress", 0x32};
constexpr ClientMember SetIPAddressMulticast{"SetIPAddressMulticast", 0x7d};
constexpr ClientMember Reset{"Reset", 0x41};
constexpr ClientMember GetConfig{"GetConfig", 0x19};
constexpr ClientMember GetConfigValue{"GetConfigValue", 0x34};
constexpr ClientMember GetConfigValueBSTR{"GetConfigValueBSTR", 0x1a};
constexpr ClientMember SetConfigValue{"SetConfigValue", 0x37};
constexpr ClientMember SetConfig{"SetConfig", 0x36};
constexpr ClientMember GetCGIConfig{"GetCGIConfig", 0xa0};
constexpr ClientMember GetParameterValue{"GetParameterValue", 0xa6};
constexpr ClientMember SetParameterValue{"SetParameterValue", 0xa8};
constexpr ClientMember PostCGIConfig{"PostCGIConfig", 0xa1};
constexpr ClientMember AddUser{"AddUser", 0x3c};
constexpr ClientMember Base64En{"Base64En", 0xb1};
constexpr ClientMember Base64De{"Base64De", 0xb2};
constexpr ClientMember GetUlvondPort{"GetUlvondPort", 0x8b};
constexpr ClientMember UlvondLogin{"UlvondLogin", 0x89};
constexpr ClientMember GetUlvondValue{"GetUlvondValue", 0x83};
constexpr ClientMember SetUlvondValue{"SetUlvondValue", 0x84};
constexpr ClientMember SetUlvondIDPWD{"SetUlvondIDPWD", 0x86};

// Lists the constants above, and its length is deduced from the list. The compiler does not notice
// a constant left out: its method would still build and use it, but Members would not report it,
// so a new member has to be added in both places.
constexpr std::array kAll{RemoteHost,
                          RemotePort,
                          RemoteWebPort,
                          Protocol,
                          MACAddress,
                          UserName,
                          Password,
                          DeviceSerialNo,
                          TimeOut,
                          CGIAPNAME,
                          longErrCode,
                          Wireless_Support,
                          FoundIndex,
                          FoundIPAddress,
                          FoundDeviceName,
                          FoundServerModel,
                          FoundFWVersion,
                          FoundHWVersion,
                          FoundROMVersion,
                          FoundMACAddress,
                          FoundProtocol,
                          FoundWebPort,
                          FoundDevServerStatus,
                          FoundString,
                          SearchDevice,
                          ProbeDevice,
                          SearchLocalIP,
                          GetLocalIP,
                          GetLocalMask,
                          GetLocalGW,
                          GetLocalUUID,
                          SetLocalUUID,
                          IsRequireAuthenticationBroadcast,
                          CheckPasswordBroadcast,
                          CheckPasswordMulticast,
                          SetIPAddress,
                          SetIPAddressMulticast,
                          Reset,
                          GetConfig,
                          GetConfigValue,
                          GetConfigValueBSTR,
                          SetConfigValue,
                          SetConfig,
                          GetCGIConfig,
                          GetParameterValue,
                          SetParameterValue,
                          PostCGIConfig,
                          AddUser,
                          Base64En,
                          Base64De,
                          GetUlvondPort,
                          UlvondLogin,
                          GetUlvondValue,
                          SetUlvondValue,
                          SetUlvondIDPWD};
}  // namespace member

// Makes a 16-bit variant, where ArgLong serves the 32-bit arguments. AddUser uses it for its
// privilege, the one argument in this class declared as a 16-bit number.
dispatch::Variant ShortArg(std::int16_t value) {
    return dispatch::Variant::I2(value);
}

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run and the
// caller has nothing to free.
std::span<const ClientMember> ImageControlClient::Members() {
    return member::kAll;
}

// The pattern for reading a property: Get fetches the variant and TextOf turns it into text, with
// the member's name passed along as a second argument. That name is a separate literal, so it must
// be changed by hand together with the constant.
std::string ImageControlClient::RemoteHost() const {
    return dispatch::TextOf(Get(member::RemoteHost), "RemoteHost");
}

// The overload with an argument writes the property of the same name. Nothing comes back, so a
// caller learns of a bad value from a later call at the earliest.
void ImageControlClient::RemoteHost(const std::string& value) {
    Put(member::RemoteHost, dispatch::ArgText(value));
}

std::int32_t ImageControlClient::RemotePort() const {
    return dispatch::LongOf(Get(member::RemotePort), "RemotePort");
}

void ImageControlClient::RemotePort(std::int32_t value) {
    Put(member::RemotePort, dispatch::ArgLong(value));
}

// Has no writing overload, unlike RemotePort and Protocol.
std::int32_t ImageControlClient::RemoteWebPort() const {
    return dispatch::LongOf(Get(member::RemoteWebPort), "RemoteWebPort");
}

std::int32_t ImageControlClient::Protocol() const {
    return dispatch::LongOf(Get(member::Protocol), "Protocol");
}

void ImageControlClient::Protocol(std::int32_t value) {
    Put(member::Protocol, dispatch::ArgLong(value));
}

void ImageControlClient::MACAddress(const std::string& value) {
    Put(member::MACAddress, dispatch::ArgText(value));
}

// The user name, like the MAC address, password, serial number, time-out and form path around it,
// can be put but not read back through this class. A caller that must restore an earlier value has
// to remember it itself.
void ImageControlClient::UserName(const std::string& value) {
    Put(member::UserName, dispatch::ArgText(value));
}

void ImageControlClient::Password(const std::string& value) {
    Put(member::Password, dispatch::ArgText(value));
}

// An empty text is a meaningful value here: EnsureFormParameters puts one just before GetConfig(0)
// when the form pages must be fetched anew.
void ImageControlClient::DeviceSerialNo(const std::string& value) {
    Put(member::DeviceSerialNo, dispatch::ArgText(value));
}

// The form writers put 10 seconds right before posting the network form. WriteSystemPagesForms has
// posted its wireless form by then, so that post runs under whatever time-out was set earlier.
void ImageControlClient::TimeOut(std::int32_t value) {
    Put(member::TimeOut, dispatch::ArgLong(value));
}

// Names the form that the next PostCGIConfig is meant for. PostForm puts it again before its
// second try as well, so neither attempt depends on what an earlier call left here.
void ImageControlClient::CGIAPNAME(const std::string& value) {
    Put(member::CGIAPNAME, dispatch::ArgText(value));
}

std::int32_t ImageControlClient::longErrCode() const {
    return dispatch::LongOf(Get(member::longErrCode), "longErrCode");
}

std::int32_t ImageControlClient::Wireless_Support() const {
    return dispatch::LongOf(Get(member::Wireless_Support), "Wireless_Support");
}

// Can be written but not read back. The Found properties that follow take no argument of their
// own, so their signatures give no hint of which device they describe.
void ImageControlClient::FoundIndex(std::int32_t value) {
    Put(member::FoundIndex, dispatch::ArgLong(value));
}

std::string ImageControlClient::FoundIPAddress() const {
    return dispatch::TextOf(Get(member::FoundIPAddress), "FoundIPAddress");
}

std::string ImageControlClient::FoundDeviceName() const {
    return dispatch::TextOf(Get(member::FoundDeviceName), "FoundDeviceName");
}

std::string ImageControlClient::FoundServerModel() const {
    return dispatch::TextOf(Get(member::FoundServerModel), "FoundServerModel");
}

std::string ImageControlClient::FoundFWVersion() const {
    return dispatch::TextOf(Get(member::FoundFWVersion), "FoundFWVersion");
}

std::string ImageControlClient::FoundHWVersion() const {
    return dispatch::TextOf(Get(member::FoundHWVersion), "FoundHWVersion");
}

std::string ImageControlClient::FoundROMVersion() const {
    return dispatch::TextOf(Get(member::FoundROMVersion), "FoundROMVersion");
}

std::string ImageControlClient::FoundMACAddress() const {
    return dispatch::TextOf(Get(member::FoundMACAddress), "FoundMACAddress");
}

// Numbers among the found values come through LongOf and texts through TextOf; the declared return
// type and the unpacking function have to agree.
std::int32_t ImageControlClient::FoundProtocol() const {
    return dispatch::LongOf(Get(member::FoundProtocol), "FoundProtocol");
}

std::int32_t ImageControlClient::FoundWebPort() const {
    return dispatch::LongOf(Get(member::FoundWebPort), "FoundWebPort");
}

std::int32_t ImageControlClient::FoundDevServerStatus() const {
    return dispatch::LongOf(Get(member::FoundDevServerStatus), "FoundDevServerStatus");
}

// Unlike the other Found members this one takes an index, so it goes through Call rather than Get
// and is not const.
std::string ImageControlClient::FoundString(std::int32_t iIndex) {
    return dispatch::TextOf(Call(member::FoundString, {dispatch::ArgLong(iIndex)}), "FoundString");
}

std::int32_t ImageControlClient::SearchDevice(std::int32_t mode, const std::string& sIPAddress) {
    return dispatch::LongOf(
        Call(member::SearchDevice, {dispatch::ArgLong(mode), dispatch::ArgText(sIPAddress)}),
        "SearchDevice");
}

// The flag travels as a boolean variant made by ArgBool, not as a long of 0 or 1.
std::int32_t ImageControlClient::ProbeDevice(std::int32_t mode, bool newVal) {
    return dispatch::LongOf(
        Call(member::ProbeDevice, {dispatch::ArgLong(mode), dispatch::ArgBool(newVal)}),
        "ProbeDevice");
}

std::int32_t ImageControlClient::SearchLocalIP() {
    return dispatch::LongOf(Call(member::SearchLocalIP, {}), "SearchLocalIP");
}

// Despite its name, newVal is an input: it is sent as the call's argument and nothing is changed
// through it. GetLocalMask, GetLocalGW and GetLocalUUID work the same way.
std::string ImageControlClient::GetLocalIP(std::int32_t newVal) {
    return dispatch::TextOf(Call(member::GetLocalIP, {dispatch::ArgLong(newVal)}), "GetLocalIP");
}

std::string ImageControlClient::GetLocalMask(std::int32_t newVal) {
    return dispatch::TextOf(Call(member::GetLocalMask, {dispatch::ArgLong(newVal)}),
                            "GetLocalMask");
}

std::string ImageControlClient::GetLocalGW(std::int32_t newVal) {
    return dispatch::TextOf(Call(member::GetLocalGW, {dispatch::ArgLong(newVal)}), "GetLocalGW");
}

std::string ImageControlClient::GetLocalUUID(std::int32_t newVal) {
    return dispatch::TextOf(Call(member::GetLocalUUID, {dispatch::ArgLong(newVal)}),
                            "GetLocalUUID");
}

// Here newVal really is the new text, and newNum goes before it. The call's result is dropped, so
// the caller gets no code to check.
void ImageControlClient::SetLocalUUID(std::int32_t newNum, const std::string& newVal) {
    Call(member::SetLocalUUID, {dispatch::ArgLong(newNum), dispatch::ArgText(newVal)});
}

std::int32_t ImageControlClient::IsRequireAuthenticationBroadcast() {
    return dispatch::LongOf(Call(member::IsRequireAuthenticationBroadcast, {}),
                            "IsRequireAuthenticationBroadcast");
}

// The name goes first and the password second. Both are plain texts, so exchanged arguments would
// compile and be sent the wrong way round. The multicast variant has the same order.
std::int32_t ImageControlClient::CheckPasswordBroadcast(const std::string& sUserName,
                                                        const std::string& sPassword) {
    return dispatch::LongOf(Call(member::CheckPasswordBroadcast,
                                 {dispatch::ArgText(sUserName), dispatch::ArgText(sPassword)}),
                            "CheckPasswordBroadcast");
}

std::int32_t ImageControlClient::CheckPasswordMulticast(const std::string& sUserName,
                                                        const std::string& sPassword) {
    return dispatch::LongOf(Call(member::CheckPasswordMulticast,
                                 {dispatch::ArgText(sUserName), dispatch::ArgText(sPassword)}),
                            "CheckPasswordMulticast");
}

// The order is address, subnet mask, gateway. All three are unchecked texts, and a swapped pair
// shows up neither at compile time nor in this method.
std::int32_t ImageControlClient::SetIPAddress(const std::string& sIPAddress,
                                              const std::string& sSubnetMask,
                                              const std::string& sGateway) {
    return dispatch::LongOf(
        Call(member::SetIPAddress, {dispatch::ArgText(sIPAddress), dispatch::ArgText(sSubnetMask),
                                    dispatch::ArgText(sGateway)}),
        "SetIPAddress");
}

// Takes the same three texts in the same order as SetIPAddress, plus a mode that must stay last.
std::int32_t ImageControlClient::SetIPAddressMulticast(const std::string& sIPAddress,
                                                       const std::string& sSubnetMask,
                                                       const std::string& sGateway,
                                                       std::int32_t mode) {
    return dispatch::LongOf(Call(member::SetIPAddressMulticast,
                                 {dispatch::ArgText(sIPAddress), dispatch::ArgText(sSubnetMask),
                                  dispatch::ArgText(sGateway), dispatch::ArgLong(mode)}),
                            "SetIPAddressMulticast");
}

std::int32_t ImageControlClient::Reset() {
    return dispatch::LongOf(Call(member::Reset, {}), "Reset");
}

// EnsureFormParameters calls this with 0 to fetch the form pages again. It accepts kControlDone
// only together with a parameter that can then be read, so the code alone is not taken as proof
// that the table is filled.
std::int32_t ImageControlClient::GetConfig(std::int32_t iVal) {
    return dispatch::LongOf(Call(member::GetConfig, {dispatch::ArgLong(iVal)}), "GetConfig");
}

// Returns the value at an index as a number; GetConfigValueBSTR below is a separate member of the
// control for values wanted as text.
std::int32_t ImageControlClient::GetConfigValue(std::int32_t iIndex) {
    return dispatch::LongOf(Call(member::GetConfigValue, {dispatch::ArgLong(iIndex)}),
                            "GetConfigValue");
}

std::string ImageControlClient::GetConfigValueBSTR(std::int32_t iIndex) {
    return dispatch::TextOf(Call(member::GetConfigValueBSTR, {dispatch::ArgLong(iIndex)}),
                            "GetConfigValueBSTR");
}

// Sends the value as text. The result is dropped in both overloads, so success has to be judged by
// a later call such as SetConfig.
void ImageControlClient::SetConfigValue(std::int32_t iIndex, const std::string& newVal) {
    Call(member::SetConfigValue, {dispatch::ArgLong(iIndex), dispatch::ArgText(newVal)});
}

// Uses the same member but sends a long. The argument's C++ type picks the variant: 5 goes out as
// a number and "5" as text, so convert on purpose where the control expects one of them.
void ImageControlClient::SetConfigValue(std::int32_t iIndex, std::int32_t newVal) {
    Call(member::SetConfigValue, {dispatch::ArgLong(iIndex), dispatch::ArgLong(newVal)});
}

std::int32_t ImageControlClient::SetConfig(std::int32_t lMode, std::int32_t lChange) {
    return dispatch::LongOf(
        Call(member::SetConfig, {dispatch::ArgLong(lMode), dispatch::ArgLong(lChange)}),
        "SetConfig");
}

std::int32_t ImageControlClient::GetCGIConfig(std::int32_t lflag) {
    return dispatch::LongOf(Call(member::GetCGIConfig, {dispatch::ArgLong(lflag)}), "GetCGIConfig");
}

// Failure arrives inside the text: EnsureFormParameters passes the answer to IsFailedReply to
// learn whether the table holds the parameter. Test the answer that way before using it as a
// value.
std::string ImageControlClient::GetParameterValue(const std::string& sName) {
    return dispatch::TextOf(Call(member::GetParameterValue, {dispatch::ArgText(sName)}),
                            "GetParameterValue");
}

// Changes one entry of the control's parameter table; the camera sees it when PostCGIConfig posts
// the form. The value goes out exactly as given, so any form encoding must be done beforehand, as
// WriteSystemPagesForms does for its names and keys. The form writers do not look at the returned
// code.
std::int32_t ImageControlClient::SetParameterValue(const std::string& sName,
                                                   const std::string& newVal) {
    return dispatch::LongOf(
        Call(member::SetParameterValue, {dispatch::ArgText(sName), dispatch::ArgText(newVal)}),
        "SetParameterValue");
}

// Posts the parameter table to the form named by CGIAPNAME, so the path and the parameters must be
// put first. PostForm passes 1 and counts any answer but kControlDone as a failed attempt.
std::int32_t ImageControlClient::PostCGIConfig(std::int32_t lflag) {
    return dispatch::LongOf(Call(member::PostCGIConfig, {dispatch::ArgLong(lflag)}),
                            "PostCGIConfig");
}

// The password is sent as given, and the form writers hand it over already in Base64. They also
// differ in privilege: WriteGoformForm passes 1 and WriteSystemPagesForms 0. According to
// EnsureFormParameters this request empties the parameter table, so it comes after the forms are
// posted.
std::int32_t ImageControlClient::AddUser(const std::string& sUserName, const std::string& sPassword,
                                         std::int16_t siPrivilege) {
    return dispatch::LongOf(
        Call(member::AddUser,
             {dispatch::ArgText(sUserName), dispatch::ArgText(sPassword), ShortArg(siPrivilege)}),
        "AddUser");
}

// The control does the encoding, so this is a call to it and not a local computation. Base64 makes
// 4 characters of every 3 bytes begun: a 45-byte password gives 60, within the form limit of 63,
// while 46 bytes give 64 and FormEncoded stops the write. Its "+", "/" and "=" grow further when
// form-encoded.
std::string ImageControlClient::Base64En(const std::string& sInDATA) {
    return dispatch::TextOf(Call(member::Base64En, {dispatch::ArgText(sInDATA)}), "Base64En");
}

std::string ImageControlClient::Base64De(const std::string& sInDATA) {
    return dispatch::TextOf(Call(member::Base64De, {dispatch::ArgText(sInDATA)}), "Base64De");
}

std::int32_t ImageControlClient::GetUlvondPort() {
    return dispatch::LongOf(Call(member::GetUlvondPort, {}), "GetUlvondPort");
}

// Takes the user name first and the password second, like the CheckPassword calls, and returns the
// control's code without interpreting it.
std::int32_t ImageControlClient::UlvondLogin(const std::string& sUserName,
                                             const std::string& sPassword) {
    return dispatch::LongOf(
        Call(member::UlvondLogin, {dispatch::ArgText(sUserName), dispatch::ArgText(sPassword)}),
        "UlvondLogin");
}

// The answer is text whatever lComd asks for, so a caller that wants a number has to convert it.
std::string ImageControlClient::GetUlvondValue(std::int32_t lComd) {
    return dispatch::TextOf(Call(member::GetUlvondValue, {dispatch::ArgLong(lComd)}),
                            "GetUlvondValue");
}

// BufLen is passed on untouched and is not derived from newVal: a five-character text with a
// BufLen of 3 goes out as exactly that pair. The caller must keep the two in step whenever the
// text changes.
std::int32_t ImageControlClient::SetUlvondValue(std::int32_t lComd, const std::string& newVal,
                                                std::int32_t BufLen) {
    return dispatch::LongOf(
        Call(member::SetUlvondValue,
             {dispatch::ArgLong(lComd), dispatch::ArgText(newVal), dispatch::ArgLong(BufLen)}),
        "SetUlvondValue");
}

// Sends the ID and the password together in one call, ID first, and leaves the returned code for
// the caller to judge.
std::int32_t ImageControlClient::SetUlvondIDPWD(const std::string& sUserID,
                                                const std::string& sUserPWD) {
    return dispatch::LongOf(
        Call(member::SetUlvondIDPWD, {dispatch::ArgText(sUserID), dispatch::ArgText(sUserPWD)}),
        "SetUlvondIDPWD");
}

}  // namespace pv::wizard
