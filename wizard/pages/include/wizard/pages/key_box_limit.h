// The typing limit of the wizard's key boxes. Like a box's own maximum
// length it stops the operator typing beyond the limit, but it never cuts a
// text the box already holds: a key set from the camera's configuration, or
// typed under a larger limit, stays whole so that Next can refuse it rather
// than a shortened key being taken for the operator's.
#pragma once

#include <QString>

class QLineEdit;

namespace pv::wizard {

// Sets the limit; the box takes no more characters than the limit or than
// its present text, whichever is more.
void SetKeyBoxLimit(QLineEdit& box, int limit);
// The limit last set, or the box's own maximum length when none was.
int KeyBoxLimit(const QLineEdit& box);
// Puts a text in the box whole, whatever its limit.
void SetKeyBoxText(QLineEdit& box, const QString& text);

}  // namespace pv::wizard
