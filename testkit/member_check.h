// A control's member table held against its documented table: every row's
// DISPID, name, kind, property type and parameters (types, names,
// directions) must match, and nothing may be missing or extra on either
// side.
#pragma once

#include <string>
#include <vector>

#include "member_rows.h"
#include "platform/dispatch/member_table.h"

namespace pv::membertable {

// One line per difference; empty when the two agree.
std::vector<std::string> TableDifferences(const dispatch::TypeInfo& info,
                                          const std::vector<Row>& rows);

// The text of a file of the source tree (PV_SOURCE_DIR), by its path from the
// tree's root.
std::string ReadSourceFile(const std::string& relativePath);

}  // namespace pv::membertable
