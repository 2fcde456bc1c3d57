/*
 * Compares a control's dispatch member table with rows read from its documentation and gives one
 * line of text per disagreement. TableDifferences walks the rows first, looks each one up by
 * DISPID and hands a found member to Differences. It then walks the control's members and reports
 * those whose DISPID no row carried, so the set filled in the first walk decides the second.
 */
#include "member_check.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace pv::membertable {

namespace {

Direction Of(dispatch::ParamDir d) {
    switch (d) {
        case dispatch::ParamDir::In:
            return Direction::In;
        case dispatch::ParamDir::Out:
            return Direction::Out;
        case dispatch::ParamDir::Retval:
            return Direction::Retval;
    }
    // Reached only by a value that no case names; it counts as an input.
    return Direction::In;
}

std::string Differences(const dispatch::MemberInfo& m, const Row& row) {
    std::ostringstream out;
    if (m.name != row.name) {
        out << " name " << m.name;
    }
    if (((m.kinds & dispatch::kPropertyGet) != 0) != row.get ||
        ((m.kinds & dispatch::kPropertyPut) != 0) != row.put ||
        ((m.kinds & dispatch::kMethod) != 0) != row.method) {
        out << " kind";
    }
    // A property is settled here: the row's parameters are not looked at, and a member that has
    // parameters is reported even when its type matches.
    if (!row.method) {
        if (m.propertyType != row.propertyType || !m.params.empty()) {
            out << " property type " << m.propertyType;
        }
        return out.str();
    }
    // The counts must agree before the loop below, which indexes both lists by the row's size.
    if (m.params.size() != row.params.size()) {
        out << " " << m.params.size() << " parameters";
        return out.str();
    }
    for (std::size_t i = 0; i < row.params.size(); ++i) {
        const dispatch::ParamInfo& p = m.params[i];
        if (p.type != row.params[i].type || p.name != row.params[i].name ||
            Of(p.dir) != row.params[i].dir) {
            out << " parameter " << i << " " << p.type << " " << p.name;
        }
    }
    return out.str();
}

}  // namespace

std::vector<std::string> TableDifferences(const dispatch::TypeInfo& info,
                                          const std::vector<Row>& rows) {
    std::vector<std::string> differences;
    std::set<int32_t> seen;
    for (const Row& row : rows) {
        const std::string where = "0x" + [&] {
            std::ostringstream hex;
            hex << std::hex << row.dispid;
            return hex.str();
        }() + " " + row.name + ":";
        // The DISPID counts as seen even if the control lacks it. A repeated row is reported once
        // as such and not compared again.
        if (!seen.insert(row.dispid).second) {
            differences.push_back(where + " twice in the table");
            continue;
        }
        const dispatch::MemberInfo* m = info.find(row.dispid);
        if (m == nullptr) {
            differences.push_back(where + " missing in the control");
            continue;
        }
        if (const std::string d = Differences(*m, row); !d.empty()) {
            differences.push_back(where + d);
        }
        // Checks the way back from name to DISPID, which can fail although the lookup by DISPID
        // worked.
        if (info.idOfName(row.name) != row.dispid) {
            differences.push_back(where + " not found by name");
        }
    }
    for (const dispatch::MemberInfo& m : info.members()) {
        if (!seen.contains(m.id)) {
            differences.push_back(std::string(m.name) + ": not in the table");
        }
    }
    return differences;
}

// Without PV_SOURCE_DIR the path is taken from the working directory. A file that cannot be opened
// gives an empty text, not an error.
std::string ReadSourceFile(const std::string& relativePath) {
    const char* source = std::getenv("PV_SOURCE_DIR");
    std::ifstream in(std::string(source != nullptr ? source : ".") + "/" + relativePath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace pv::membertable
