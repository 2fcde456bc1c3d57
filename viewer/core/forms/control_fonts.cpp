/*
 * Gives the main window's settings controls the configured font and scales them to the current
 * size of a reference panel. ApplyControlFonts walks a fixed list of control names, looks each one
 * up in the form and hands it to ApplyFontAndScale, which takes the font from ConfiguredFont and
 * the scale from the panel's size in twips. The scale is shared through state.PanelRatio: scaling
 * a control writes it and the column widths of the list panel read it afterwards, so a control
 * must be scaled before the columns.
 */
#include "viewer/core/forms/control_fonts.h"

#include <QTreeWidget>

#include <vector>

#include "platform/ui/entry_point.h"
#include "pv/viewer/core/font_scaling.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// The settings controls of the main window in the order the fonts are
// applied; `font` false: scaled only.
struct FontStep {
    std::string_view name;
    // The element of a control array, or -1 for a control that stands alone; the form looks a
    // control up by name and index together.
    int index;
    bool font;
};

const std::vector<FontStep>& SettingsFontSteps() {
    // Built on the first call and kept for the life of the program. The names are views of string
    // literals, so they stay valid as long as the list does.
    static const std::vector<FontStep> steps = [] {
        std::vector<FontStep> list;
        auto add = [&list](std::initializer_list<std::string_view> names) {
            for (std::string_view name : names) {
                list.push_back({name, -1, true});
            }
        };
        // Both ends count: "chkWeekDay" from 1 to 7 adds seven steps.
        auto array = [&list](std::string_view name, int from, int to, bool font = true) {
            for (int i = from; i <= to; ++i) {
                list.push_back({name, i, font});
            }
        };
        add({"cmdApply", "cmdSaveAs", "cmdOpen", "cboWeb", "cmdReload", "cmdBackSetting",
             "WebBrowser1", "tabAddCamera", "cmdDeleteCamera", "cmdSearch", "cmdChangeIP"});
        array("cmdAddCamera", 0, 1);
        add({"frameCameraList", "frameAddCamera", "ListViewSearch", "ListViewCamera",
             "lblIPAddress", "txtIPAddress", "lblPort", "txtPort", "cmdAddRegion",
             "cmdDeleteRegion", "cmdClearAllRegion", "ListViewMotionRegion", "cboMotionSetting",
             "fraRegion", "fraSensitivityLevel", "lblSenLow", "lblSenHigh", "cboDetectRegion"});
        // These two, like the fraInvokeOutputTrigger frames below, keep the font they have.
        list.push_back({"picMotion", -1, false});
        list.push_back({"sldSensitivity", -1, false});
        add({"cboMotionFunction", "fraMotionOption", "chkAlarm", "chkEMail", "lblMusicFile",
             "lblMusicIntervalTime", "cboMusicInterval", "lblMusicSec", "chkPlayMusic",
             "cmdBrowseMusic", "chkInvokeOutputTrigger1", "chkInvokeOutputTrigger2"});
        array("lblTriggerOnTime", 1, 2);
        array("cboTriggerOnTime", 1, 2);
        array("lblTriggerOnTimeUnit", 1, 2);
        array("fraInvokeOutputTrigger", 1, 2, false);
        array("fraInvokeOutputTrigger", 0, 0, false);
        add({"cmdReset",
             "cmdFactoryReset",
             "fraUpdateFW",
             "cmdUpdate",
             "cmdBrowse",
             "lblUpdate",
             "cboToolSetting",
             "Frame2",
             "lblMailServer",
             "lblMailFrom",
             "lblMailTo",
             "lblSubject",
             "lblUserName",
             "lblPassword",
             "lblIntervalTime",
             "lblSecond",
             "txtMailServer",
             "txtMailFrom",
             "txtMailTo",
             "txtMailSubject",
             "txtUserName",
             "txtPassword",
             "txtIntervalTime",
             "lblProxyServerAddress",
             "lblProxyServerPort",
             "chkProxyServer",
             "chkBypassProxyServer",
             "txtProxyServer",
             "txtProxyServerPort",
             "lblRecycle",
             "chkRecycle",
             "cboRecycleSpaceValue",
             "chkKeepFile",
             "cmdAddPath",
             "cmdDeletePath",
             "cmdModifyPath",
             "ListViewStorage",
             "fraStorageList",
             "fraReserveSpace",
             "fraLogStorage",
             "fraSplitRecFile",
             "cboSplitFileValue",
             "cboReserveSpace",
             "chkRestoreRecordStatus",
             "fraRecycle",
             "cboScheduleSetting",
             "fraSchedule",
             "ListViewSchedule",
             "fraAddScedule",
             "tabAddSchedule",
             "lblDateModeStart",
             "lblDateModeStop",
             "lblWeekStart",
             "lblWeekStop",
             "DTStart",
             "DTStop",
             "DateTimeStart",
             "DateTimeStop",
             "TimeStart",
             "TimeStop",
             "cmdAddSchedule",
             "cmdDelSchedule"});
        array("chkWeekDay", 1, 7);
        add({"fraScanDelay",  "cboScanDelay",     "lblsec",          "lblTitle",
             "lblVersion",    "lblDescription",   "cboPT",           "fraPT",
             "lvPTPoint",     "lblCoordinatesX",  "lblCoordinatesY", "lblPTDelayTime",
             "cmdWritePoint", "txtCoordinatesX",  "txtCoordinatesY", "txtPTDelayTime",
             "cboLogList",    "fraAdmin",         "lblAdminID",      "lblAdminPassword",
             "txtAdminID",    "txtAdminPassword", "chkCheckPassword"});
        array("lvLogList", 1, 16);
        return list;
    }();
    return steps;
}

}  // namespace

// A twip is 1/1440 inch, so 96 dpi gives 15 twips to a pixel and 144 dpi gives 10. A widget that
// reports no positive dpi is treated as 96 dpi, which also avoids a division by zero.
double TwipsPerPixel(const QWidget& widget) {
    const int dpi = widget.logicalDpiX();
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

// Lays the configured family, size and weight over `base`, so whatever is not set here, such as
// letter spacing, stays as the caller's font had it.
QFont ConfiguredFont(GlobalState& state, int sizeMode, QFont base) {
    const ControlFont font = FontForSizeMode(state, sizeMode);
    base.setFamily(QString::fromStdString(font.name));
    // A missing, zero or negative size leaves the size of `base`, since Qt accepts only point
    // sizes above zero.
    if (font.size && *font.size > 0) {
        base.setPointSizeF(*font.size);
    }
    // Qt 6 weights run from 1 to 1000: a configured 0 becomes 1 and 1200 becomes 1000.
    base.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    base.setUnderline(false);
    base.setItalic(false);
    base.setStrikeOut(false);
    return base;
}

// Scales from the geometry the control has at the time of the call, so the outcome depends on what
// placed it before. Without a reference panel the geometry and state.PanelRatio stay untouched,
// even when doScale is set.
void ApplyFontAndScale(QWidget& control, int sizeMode, bool /*viaFont*/, bool doScale, bool doFont,
                       GlobalState& state, const QWidget* referencePanel) {
    if (doFont) {
        control.setFont(ConfiguredFont(state, sizeMode, control.font()));
    }
    if (doScale && referencePanel != nullptr) {
        // The ratio is worked out anew for each control. A panel of 800 x 600 pixels at 96 dpi
        // goes in as 12000 x 9000 twips; the horizontal dpi serves both directions.
        const double twips = TwipsPerPixel(*referencePanel);
        state.PanelRatio = PanelRatioOf(static_cast<float>(referencePanel->width() * twips),
                                        static_cast<float>(referencePanel->height() * twips));
        const QRect at = control.geometry();
        const ControlPlace scaled =
            ScalePlace({static_cast<float>(at.x()), static_cast<float>(at.y()),
                        static_cast<float>(at.width()), static_cast<float>(at.height())},
                       state.PanelRatio);
        control.setGeometry(RoundHalfEven(scaled.left), RoundHalfEven(scaled.top),
                            RoundHalfEven(scaled.width), RoundHalfEven(scaled.height));
    }
}

// True when the guard gives back no problem text. The form must already hold its settings
// controls, since the steps find them by name.
bool ApplyControlFonts(frmMain& form, GlobalState& state) {
    const QWidget* reference = &form.SSActiveTabPanel13();
    const std::string problem = ui::RunGuarded("ApplyControlFonts", [&] {
        ApplyFontAndScale(form.treSetting(), 0, true, true, true, state, reference);
        ApplyFontAndScale(form.tab(), 0, true, true, true, state, reference);
        form.tbr().SetFont(ConfiguredFont(state, 0, form.font()));
        ui::ListPanel& panel = form.pvlbPanel();
        panel.SetFont(ConfiguredFont(state, 0, panel.Font()));
        // The list panel takes family and weight from the configured font but its size from
        // FontSize2, so the size has to be set after that font is in place.
        QFont rows = panel.Font();
        rows.setPointSize(ListPanelFontSize(state.FontSize2));
        panel.SetFont(rows);
        // Uses the PanelRatio written by the two ApplyFontAndScale calls above; run before them,
        // the columns would be scaled by an older ratio.
        for (int column = 0; column < ui::ListPanel::kColumns; ++column) {
            panel.SetColumnWidth(column,
                                 ScaledColumnWidth(panel.ColumnWidth(column), state.PanelRatio));
        }
        panel.Widget()->update();
        for (const FontStep& step : SettingsFontSteps()) {
            QWidget* control = form.Control(step.name, step.index);
            if (control == nullptr) {
                // A missing control ends the pass here: the controls before it in the list keep
                // their new font and place, the later ones are not reached.
                throw std::out_of_range("no control " + std::string(step.name));
            }
            ApplyFontAndScale(*control, 0, true, true, step.font, state, reference);
        }
    });
    return problem.empty();
}

}  // namespace pv::viewer
