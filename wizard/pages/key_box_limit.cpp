#include "wizard/pages/key_box_limit.h"

#include <QLineEdit>
#include <QVariant>

#include <algorithm>

namespace pv::wizard {

namespace {

constexpr const char* kLimitProperty = "keyBoxLimit";

// The box's own maximum: the limit, raised to the present text's length.
void Fit(QLineEdit& box) {
    const int limit = KeyBoxLimit(box);
    box.setMaxLength(std::max(limit, static_cast<int>(box.text().size())));
}

}  // namespace

void SetKeyBoxLimit(QLineEdit& box, int limit) {
    const bool first = !box.property(kLimitProperty).isValid();
    box.setProperty(kLimitProperty, limit);
    if (first) {
        // As the operator shortens a longer text, the box's maximum follows
        // it down to the limit.
        QObject::connect(&box, &QLineEdit::textChanged, &box, [&box] { Fit(box); });
    }
    Fit(box);
}

int KeyBoxLimit(const QLineEdit& box) {
    const QVariant limit = box.property(kLimitProperty);
    return limit.isValid() ? limit.toInt() : box.maxLength();
}

void SetKeyBoxText(QLineEdit& box, const QString& text) {
    box.setMaxLength(std::max(KeyBoxLimit(box), static_cast<int>(text.size())));
    box.setText(text);
    Fit(box);
}

}  // namespace pv::wizard
