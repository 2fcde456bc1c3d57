// Cameras as tables: what an Ulvond camera answers to each tagged command,
// each parameter of a system-pages camera's network and wireless pages, and
// the working copy's fields that reading them must fill. The scripted cameras
// and the kit cameras are both made from these tables.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "settings_fields.h"

namespace pv::wizard::test {

// Both tables below hold views of string literals, which live as long as the program, so rows can
// be constexpr and copied freely.
struct CommandReply {
    std::int32_t command;
    std::string_view reply;
};

// A value changed here must be changed in kUlvondFields too: command 68 answers "6", and Channel
// is expected to read "6". Command 83 has a row with an empty reply, which is not the same as
// having no row.
inline constexpr CommandReply kUlvondReplies[] = {
    {30, "0"},         {31, "10.1.2.3"},   {32, "00-0F-7C-A1-B2-C3"},
    {33, "255.0.0.0"}, {34, "10.1.2.254"}, {35, "10.1.2.53"},
    {36, "10.1.2.54"}, {83, ""},           {65, "1"},
    {66, "2"},         {67, "kitnet"},     {68, "6"},
    {69, "1"},         {70, "1"},          {71, "2"},
    {72, "0"},         {73, "3"},          {74, "k1"},
    {75, "k2"},        {76, "k3"},         {77, "k4"},
    {78, "psk"},       {79, "0"},
};

// What the replies above fill; WirelessSupport comes from the status block.
inline const FieldValues kUlvondFields = {
    {"AddressPolicy", "0"},
    {"IPAddress", "10.1.2.3"},
    {"DefaultGateway", "10.1.2.254"},
    {"SubnetMask", "255.0.0.0"},
    {"MacAddress", "00-0F-7C-A1-B2-C3"},
    {"PrimaryDNS", "10.1.2.53"},
    {"SecondaryDNS", "10.1.2.54"},
    {"WirelessSupport", "1"},
    {"WirelessEnable", "1"},
    {"ConnectionMode", "2"},
    {"SSID", "kitnet"},
    {"Channel", "6"},
    {"Authentication", "1"},
    {"SecurityMode", "1"},
    {"EncryptionMode", "2"},
    {"KeyFormat", "0"},
    {"DefaultKey", "3"},
    {"WepKey1", "k1"},
    {"WepKey2", "k2"},
    {"WepKey3", "k3"},
    {"WepKey4", "k4"},
    {"PreSharedKey", "psk"},
};

// Each call builds its own map with its own strings, so a caller can change or remove a reply
// without touching the table or another camera's map.
inline std::map<std::uint32_t, std::string> UlvondReplies() {
    std::map<std::uint32_t, std::string> replies;
    for (const CommandReply& reply : kUlvondReplies) {
        // The table holds signed numbers and the map has unsigned keys; the commands are all
        // positive, so the cast keeps their values. If a command had two rows, the later one would
        // win.
        replies[static_cast<std::uint32_t>(reply.command)] = reply.reply;
    }
    return replies;
}

// Name and value are both text, so numbers stay spelled as the page spells them.
struct PageParameter {
    std::string_view name;
    std::string_view value;
};

inline constexpr PageParameter kSystemNetworkPage[] = {
    {"f_IpFrom", "0"},     {"f_Ip1", "10"},
    {"f_Ip2", "5"},        {"f_Ip3", "0"},
    {"f_Ip4", "7"},        {"f_Gateway1", "10"},
    {"f_Gateway2", "5"},   {"f_Gateway3", "0"},
    {"f_Gateway4", "1"},   {"f_Netmask1", "255"},
    {"f_Netmask2", "255"}, {"f_Netmask3", "255"},
    {"f_Netmask4", "0"},   {"f_Mac", "00:0F:7C:00:00:05"},
    {"f_Dns1_1", "10"},    {"f_Dns1_2", "5"},
    {"f_Dns1_3", "0"},     {"f_Dns1_4", "2"},
    {"f_Dns2_1", "10"},    {"f_Dns2_2", "5"},
    {"f_Dns2_3", "1"},     {"f_Dns2_4", "3"},
};

// f_WlanSecMethod is 2 and f_WlanKeyLength is 1, so a read that swapped SecurityMode and
// EncryptionMode would not match kSystemPagesFields.
inline constexpr PageParameter kSystemWirelessPage[] = {
    {"f_WlanExist", "1"},         {"f_WlanEnable", "1"},    {"f_WlanConnMode", "2"},
    {"f_WlanESSID", "kitnet"},    {"f_WlanChannel", "9"},   {"f_WlanAuth", "1"},
    {"f_WlanSecMethod", "2"},     {"f_WlanKeyLength", "1"}, {"f_WlanKeyFormat", "0"},
    {"f_WlanDefaultWepKey", "4"}, {"f_WlanWepKey1", "w1"},  {"f_WlanWepKey2", "w2"},
    {"f_WlanWepKey3", "w3"},      {"f_WlanWepKey4", "w4"},  {"f_WlanWpaKey", "wpa"},
};

// What the two pages above fill.
inline const FieldValues kSystemPagesFields = {
    {"IPAddress", "10.5.0.7"},
    {"DefaultGateway", "10.5.0.1"},
    {"SubnetMask", "255.255.255.0"},
    {"MacAddress", "00:0F:7C:00:00:05"},
    {"PrimaryDNS", "10.5.0.2"},
    {"SecondaryDNS", "10.5.1.3"},
    {"WirelessSupport", "1"},
    {"WirelessEnable", "1"},
    {"ConnectionMode", "2"},
    {"SSID", "kitnet"},
    {"Channel", "9"},
    {"Authentication", "1"},
    {"SecurityMode", "2"},
    {"EncryptionMode", "1"},
    {"KeyFormat", "0"},
    {"DefaultKey", "4"},
    {"WepKey1", "w1"},
    {"WepKey2", "w2"},
    {"WepKey3", "w3"},
    {"WepKey4", "w4"},
    {"PreSharedKey", "wpa"},
};

// The page's body as the camera sends it: one "name=value" line each.
inline std::string PageBody(std::span<const PageParameter> page) {
    std::string body;
    for (const PageParameter& parameter : page) {
        // The last line ends in "\r\n" as well, and an empty page gives an empty body. Values are
        // written without escaping, so one that held a line break would be split into two lines.
        body.append(parameter.name).append("=").append(parameter.value).append("\r\n");
    }
    return body;
}

// The parameters are added to what the table already holds, so several pages can be put into one
// table. A name already there gets the new value.
inline void AddParameters(std::map<std::string, std::string>& table,
                          std::span<const PageParameter> page) {
    for (const PageParameter& parameter : page) {
        // The key is built explicitly because a string_view does not turn into a std::string by
        // itself; the value is copied by the assignment.
        table[std::string(parameter.name)] = parameter.value;
    }
}

}  // namespace pv::wizard::test
