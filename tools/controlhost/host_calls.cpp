/*
 * Carries text from the command line into late-bound calls and turns what comes back into text.
 * RunAction finds the member by name, builds its arguments with ArgumentOf from the declared
 * types, invokes it and composes the report. HResultText and FormatValue word the outcome, and
 * FormatEvent uses FormatValue too, so events and results read alike. The object's own type table
 * drives the conversion, so nothing here knows a particular control.
 */
#include "host_calls.h"

#include <charconv>
#include <cstdio>
#include <vector>

namespace pv::tools {

using namespace pv::dispatch;

namespace {

// A command-line value for a parameter of `type`. Numbers may be written in
// hex ("0xFF0000", "&HFF0000"), as colours usually are; anything else goes as
// text and the dispatch layer converts it to the declared type.
Variant ArgumentOf(const std::string& text, std::optional<VarType> type) {
    // An unknown type compares unequal to both, so its value goes as text even when it looks like
    // hex.
    bool integer = type == VarType::I4 || type == VarType::I2;
    for (std::string_view prefix : {"0x", "0X", "&H", "&h"}) {
        // The size test leaves a bare "0x" as text. from_chars does not accept a prefix in base
        // 16, so parsing starts behind it.
        if (integer && text.size() > prefix.size() && text.starts_with(prefix)) {
            uint32_t v = 0;
            const char* begin = text.data() + prefix.size();
            const char* end = text.data() + text.size();
            auto [p, ec] = std::from_chars(begin, end, v, 16);
            if (ec == std::errc() && p == end) {
                // Parsing as unsigned lets all 32 bits be given: "0xFFFFFFFF" becomes -1, and
                // "&HFF0000" becomes 16711680. More than 32 bits fails the parse and the value
                // goes as text. A two-byte parameter also gets an I4 here.
                return Variant::I4(static_cast<int32_t>(v));
            }
        }
    }
    return Variant::BStr(text);
}

}  // namespace

std::string HResultText(HRESULT hr) {
    struct Name {
        HRESULT hr;
        const char* text;
    };
    static constexpr Name kNames[] = {
        {S_OK, "S_OK"},
        {S_FALSE, "S_FALSE"},
        {E_NOTIMPL, "E_NOTIMPL"},
        {E_POINTER, "E_POINTER"},
        {E_FAIL, "E_FAIL"},
        {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
        {E_INVALIDARG, "E_INVALIDARG"},
        {DISP_E_MEMBERNOTFOUND, "DISP_E_MEMBERNOTFOUND"},
        {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH"},
        {DISP_E_UNKNOWNNAME, "DISP_E_UNKNOWNNAME"},
        {DISP_E_BADPARAMCOUNT, "DISP_E_BADPARAMCOUNT"},
        {REGDB_E_CLASSNOTREG, "REGDB_E_CLASSNOTREG"},
        {CO_E_DLLNOTFOUND, "CO_E_DLLNOTFOUND"},
    };
    for (const Name& n : kNames) {
        if (n.hr == hr) {
            return n.text;
        }
    }
    // "0x", eight digits and the terminator take 11 bytes of the 16.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", static_cast<unsigned>(hr));
    return buf;
}

std::string FormatValue(const Variant& v) {
    std::string s = VarTypeName(v.type());
    switch (v.type()) {
        case VarType::Empty:
            return s;
        case VarType::BStr:
            // A null string is told apart from an empty one, which shows as a pair of quotes.
            return v.text().isNull() ? s + " null" : s + " \"" + v.text().str() + "\"";
        default:
            return s + " " + v.toText().value_or(Text("?")).str();
    }
}

std::string FormatEvent(const TypeInfo& events, DispId id, std::span<const Variant> args) {
    const MemberInfo* m = events.find(id);
    std::string s = m != nullptr ? std::string(m->name) : "#" + std::to_string(id);
    s += '(';
    for (size_t i = 0; i < args.size(); ++i) {
        s += (i > 0 ? ", " : "") + FormatValue(args[i]);
    }
    return s + ')';
}

HRESULT RunAction(IDispatch& object, const HostAction& action, std::string& report) {
    const TypeInfo& type = object.GetTypeInfo();
    DispId id = 0;
    HRESULT hr = object.GetIDsOfNames(action.member, id);
    if (Failed(hr)) {
        report = action.member + ": no such member (" + HResultText(hr) + ")";
        return hr;
    }
    // Relies on the id just obtained by name being listed in the type table of the same object.
    const MemberInfo& member = *type.find(id);

    if (action.kind == HostAction::Set) {
        std::vector<Variant> args = {ArgumentOf(action.value, type.typeOf(member.propertyType))};
        hr = object.Invoke(id, kPropertyPut, args, nullptr);
        report = "Set " + std::string(member.name) + "=" + action.value + ": " + HResultText(hr);
        return hr;
    }

    // A call: the given texts fill the In parameters in order; each Out
    // parameter gets a slot of its own, shown after the call.
    std::vector<Variant> outs;
    // Needed for correctness, not speed: args holds references to elements of outs, and growth
    // that moved the elements would leave those references dangling. There cannot be more slots
    // than parameters.
    outs.reserve(member.params.size());
    std::vector<Variant> args;
    std::vector<std::string_view> outNames;
    size_t next = 0;
    for (const ParamInfo& p : member.params) {
        // The return value takes no place among the arguments; it arrives in result.
        if (p.dir == ParamDir::Retval) {
            continue;
        }
        if (p.dir == ParamDir::Out) {
            outs.emplace_back();
            args.push_back(Variant::Ref(outs.back()));
            outNames.push_back(p.name);
        } else if (next < action.args.size()) {
            // For parameters In, Out, In and the texts A and B, args becomes A, a reference, B.
            // When the texts run out, the remaining In parameters are left out without a
            // placeholder.
            args.push_back(ArgumentOf(action.args[next++], type.typeOf(p.type)));
        }
    }
    while (next < action.args.size()) {
        args.push_back(Variant::BStr(action.args[next++]));  // too many: Invoke says so
    }
    Variant result;
    hr = object.Invoke(id, kMethod, args, &result);
    report = "Call " + std::string(member.name) + ": " + HResultText(hr);
    if (!result.isEmpty()) {
        report += " result=" + FormatValue(result);
    }
    // outs and outNames grow together, so index i names the same parameter in both.
    for (size_t i = 0; i < outs.size(); ++i) {
        if (!outs[i].isEmpty()) {  // empty: the call was refused before it ran
            report += " " + std::string(outNames[i]) + "=" + FormatValue(outs[i]);
        }
    }
    return hr;
}

}  // namespace pv::tools
