/*
 * Loads the language file and spreads its texts over the main window's controls and the viewer's
 * text tables. LoadLanguageTexts drives the work in a fixed order; for the settings controls it
 * walks a table whose rows say which control takes which keys and in what way. ApplyRow fetches
 * the texts of a row and passes them to the setter for its kind. A row whose control is absent or
 * of an unsuitable type raises an exception, so the table and the window's design have to agree.
 */
#include "viewer/core/forms/language_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTreeWidget>

#include <vector>

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kFrmSetting = "frmSetting";
constexpr std::string_view kGeneral = "General";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// Tells ApplyRow where a row's texts go. The last two kinds take their text from the GlobalState,
// so their rows have an empty key list.
enum class Receives {
    Caption,     // the control's caption from the first key
    Tabs,        // tab captions 1, 2, ... from the keys in order
    Columns,     // column headers 1, 2, ... from the keys in order
    AppendItem,  // items appended to a combo, one per key
    AppTitle,    // the application title (no key)
    // the version text of the state (no key)
    AboutVersion,
};

// One control and the keys that fill it. The names and keys are views, so the characters behind
// them must live as long as the table: literals do, and a key built at run time needs static
// storage.
struct CaptionRow {
    std::string_view control;
    // -1 stands for a control that is not part of a numbered set.
    int index;
    Receives receives;
    std::vector<std::string_view> keys;
    std::string_view section = kFrmSetting;
};

// Step 5 of the loader: the settings controls in their order.
const std::vector<CaptionRow>& CaptionRows() {
    // Built on the first call and then shared. Rows are applied in this order, which matters where
    // several texts go to the same control.
    static const std::vector<CaptionRow> rows = [] {
        std::vector<CaptionRow> list;
        // Shorthand for a single control whose name is also its key: "cmdApply" takes the text
        // stored under cmdApply.
        auto same = [&list](std::initializer_list<std::string_view> names) {
            for (std::string_view name : names) {
                list.push_back({name, -1, Receives::Caption, {name}});
            }
        };
        same({"cmdApply", "cmdSaveAs", "cmdOpen", "cmdDeleteCamera", "cmdSearch", "cmdChangeIP"});
        // Both buttons of the set read the same key, so one entry in the language file captions
        // the two.
        list.push_back({"cmdAddCamera", 0, Receives::Caption, {"cmdAddCamera"}});
        list.push_back({"cmdAddCamera", 1, Receives::Caption, {"cmdAddCamera"}});
        same({"cmdBackSetting", "cmdReload", "frameCameraList", "frameAddCamera"});
        list.push_back({"tabAddCamera", -1, Receives::Tabs, {"tabsSearch", "tabsInputIP"}});
        same({"lblIPAddress", "lblPort"});
        list.push_back({"ListViewCamera",
                        -1,
                        Receives::Columns,
                        {"colIndex", "colName", "colIPAddress", "colMACAddress"}});
        list.push_back({"ListViewSearch",
                        -1,
                        Receives::Columns,
                        {"colName", "colIPAddress", "colMACAddress"}});
        same({"cmdAddRegion", "cmdDeleteRegion", "cmdClearAllRegion"});
        list.push_back(
            {"ListViewMotionRegion", -1, Receives::Columns, {"colIndex", "colCoordinates"}});
        same({"fraRegion", "fraSensitivityLevel", "lblSenLow", "lblSenHigh"});
        // Here the key cboDetectRegion names the second item's text, although the combo has the
        // same name.
        list.push_back(
            {"cboDetectRegion", -1, Receives::AppendItem, {"cboDetectAll", "cboDetectRegion"}});
        same({"fraMotionOption", "chkAlarm", "chkEMail", "chkPlayMusic", "cmdBrowseMusic",
              "lblMusicIntervalTime"});
        // The unit texts come from the section General, so one entry for seconds serves this
        // label, the two trigger units and lblSecond.
        list.push_back({"lblMusicSec", -1, Receives::Caption, {"strSecond"}, kGeneral});
        same({"chkInvokeOutputTrigger1", "chkInvokeOutputTrigger2"});
        list.push_back({"lblTriggerOnTime", 1, Receives::Caption, {"lblTriggerOnTime"}});
        list.push_back({"lblTriggerOnTime", 2, Receives::Caption, {"lblTriggerOnTime"}});
        list.push_back({"lblTriggerOnTimeUnit", 1, Receives::Caption, {"strSecond"}, kGeneral});
        list.push_back({"lblTriggerOnTimeUnit", 2, Receives::Caption, {"strSecond"}, kGeneral});
        list.push_back({"cboTriggerOnTime", 1, Receives::AppendItem, {"itemTriggerOnTime"}});
        list.push_back({"cboTriggerOnTime", 2, Receives::AppendItem, {"itemTriggerOnTime"}});
        same({"cmdReset", "cmdFactoryReset", "fraUpdateFW", "cmdUpdate", "cmdBrowse",
              "lblMailServer", "lblMailFrom", "lblMailTo", "lblSubject", "lblUserName",
              "lblPassword", "lblIntervalTime"});
        list.push_back({"lblSecond", -1, Receives::Caption, {"strSecond"}, kGeneral});
        same({"lblProxyServerAddress", "lblProxyServerPort", "chkProxyServer",
              "chkBypassProxyServer", "lblRecycle", "chkRecycle", "chkKeepFile", "cmdAddPath",
              "cmdDeletePath", "cmdModifyPath", "fraStorageList", "fraReserveSpace",
              "fraLogStorage", "fraSplitRecFile"});
        list.push_back(
            {"ListViewStorage", -1, Receives::Columns, {"colStorageIndex", "colStoragePath"}});
        same({"chkRestoreRecordStatus", "lblDateModeStart", "lblDateModeStop", "lblWeekStart",
              "lblWeekStop"});
        list.push_back({"tabAddSchedule", -1, Receives::Tabs, {"tabDateMode", "tabWeekMode"}});
        for (int d = 1; d <= 7; ++d) {
            // The rows keep only views of these strings, so the array is static; a local one would
            // leave the views dangling after the loop pass. Control d takes element d - 1: for d =
            // 3 that is keys[2], "chkWeekDay3".
            static const std::array<std::string, 7> keys = [] {
                std::array<std::string, 7> k;
                for (int i = 0; i < 7; ++i) {
                    k[static_cast<std::size_t>(i)] = "chkWeekDay" + std::to_string(i + 1);
                }
                return k;
            }();
            list.push_back(
                {"chkWeekDay", d, Receives::Caption, {keys[static_cast<std::size_t>(d - 1)]}});
        }
        list.push_back({"ListViewSchedule",
                        -1,
                        Receives::Columns,
                        {"colIndex", "colMode", "colStartDate", "colStartTime", "colStopDate",
                         "colStopTime", "colDayOfWeek"}});
        same({"cmdAddSchedule", "cmdDelSchedule", "fraAddScedule", "fraScanDelay", "lblsec"});
        list.push_back({"lblTitle", -1, Receives::AppTitle, {}});
        list.push_back({"lblVersion", -1, Receives::AboutVersion, {}});
        same({"lblDescription", "fraPT", "lblCoordinatesX", "lblCoordinatesY", "lblPTDelayTime",
              "cmdWritePoint", "fraAdmin", "lblAdminID", "lblAdminPassword", "chkCheckPassword"});
        return list;
    }();
    return rows;
}

// Turns a failed lookup into an exception, so ApplyRow can work with a reference and needs no null
// test. The message carries the name without the index.
QWidget& Find(const frmMain& form, std::string_view name, int index) {
    QWidget* control = form.Control(name, index);
    if (control == nullptr) {
        throw std::out_of_range("the main window has no control " + std::string(name));
    }
    return *control;
}

// The widget's real type decides which setter is used. Check boxes and push buttons both take the
// QAbstractButton branch, and a group box shows the text as its title. Another type, such as a
// combo, throws instead of being skipped silently.
void SetCaption(QWidget& control, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        button->setText(text);
    } else if (auto* frame = qobject_cast<QGroupBox*>(&control)) {
        frame->setTitle(text);
    } else {
        throw std::invalid_argument("the control " + control.objectName().toStdString() +
                                    " has no caption");
    }
}

// The number of headers also fixes the number of columns: the four keys of ListViewCamera give
// four columns, the three of ListViewSearch give three.
void SetColumns(QWidget& control, const std::vector<std::string>& headers) {
    auto* list = qobject_cast<QTreeWidget*>(&control);
    if (list == nullptr) {
        throw std::invalid_argument(control.objectName().toStdString() + " is no list");
    }
    QStringList labels;
    for (const std::string& header : headers) {
        labels << Q(header);
    }
    list->setColumnCount(static_cast<int>(labels.size()));
    list->setHeaderLabels(labels);
}

// Collects the texts of the row in key order before it looks at the kind. A Caption row uses the
// first text, so it must have at least one key; the AppTitle and AboutVersion rows have none and
// must not read the collected texts.
void ApplyRow(frmMain& form, const GlobalState& state, const LanguageFile& file,
              const CaptionRow& row) {
    QWidget& control = Find(form, row.control, row.index);
    std::vector<std::string> texts;
    for (std::string_view key : row.keys) {
        texts.push_back(file.Text(row.section, key));
    }
    switch (row.receives) {
        case Receives::Caption:
            SetCaption(control, Q(texts.front()));
            break;
        case Receives::AppTitle:
            SetCaption(control, Q(state.AppTitle));
            break;
        case Receives::AboutVersion:
            SetCaption(control, Q(state.AboutVersion));
            break;
        case Receives::Columns:
            SetColumns(control, texts);
            break;
        case Receives::Tabs: {
            auto* tabs = dynamic_cast<KeyedTabs*>(&control);
            if (tabs == nullptr) {
                throw std::invalid_argument(std::string(row.control) + " has no tabs");
            }
            for (std::size_t i = 0; i < texts.size(); ++i) {
                // Tabs count from 1 and texts from 0, so texts[0] goes to tab 1. A number beyond
                // the last tab is ignored by SetCaption, so the pages must exist before this runs.
                tabs->SetCaption(static_cast<int>(i + 1), texts[i]);
            }
            break;
        }
        case Receives::AppendItem: {
            auto* combo = qobject_cast<QComboBox*>(&control);
            if (combo == nullptr) {
                throw std::invalid_argument(std::string(row.control) + " is no list");
            }
            // Items go behind those the combo already holds; nothing is cleared first.
            for (const std::string& text : texts) {
                combo->addItem(Q(text));
            }
            break;
        }
    }
}

}  // namespace

// Returns false before a control is touched when the file cannot be loaded. Otherwise the result
// is that of the message tables, the last step; the earlier steps do not report through it.
bool LoadLanguageTexts(frmMain& form, GlobalState& state, MainWindowTexts& texts) {
    LanguageFile file;
    if (!file.Load(state.LanguageFolder)) {
        return false;
    }
    // Stays false when the guarded block is left early, because only its last statement assigns
    // it.
    bool complete = false;
    ui::RunGuarded("LoadLanguageTexts", [&] {
        // 2. The pop-up menus; the toggle texts are only kept.
        for (const PopupMenuText& row : PopupMenuTexts()) {
            const std::string text = file.TextOr("PopupMenu", row.key, row.fallback);
            // A toggle number of 0 or more is a slot in PopupToggleTexts; a negative one means
            // that the text belongs to the row's tool and is shown at once. The slots have to be
            // filled before the captions set after this loop read them.
            if (row.toggle >= 0) {
                state.PopupToggleTexts[static_cast<std::size_t>(row.toggle)] = text;
            } else {
                form.tbr().Tools(row.tool).SetCaption(text);
            }
        }
        // The tools whose captions the camera menu switches start on the
        // language's texts of the action they offer first, not on the
        // layout file's defaults.
        form.tbr().Tools("ID_CONNECT").SetCaption(state.PopupToggleTexts[kConnect]);
        form.tbr().Tools("ID_TRIG1").SetCaption(state.PopupToggleTexts[kTrig1On]);
        form.tbr().Tools("ID_TRIG2").SetCaption(state.PopupToggleTexts[kTrig2On]);
        // 3. The window's caption and the page keys; 4. the pages' tab keys.
        form.setWindowTitle(Q(state.AppTitle));
        // Has to run before the loop below, which hands the page keys on to the tabs.
        LoadSettingPageKeys(file, state, texts);
        // Tabs are numbered from 1 and the keys from 0: tab 1 takes element 0, tab 15 takes
        // element 14.
        for (int l = 1; l <= 15; ++l) {
            form.tab().SetKey(l, texts.SettingPageKeys[static_cast<std::size_t>(l - 1)]);
        }
        // 5. The settings controls.
        for (const CaptionRow& row : CaptionRows()) {
            ApplyRow(form, state, file, row);
        }
        // 6. The event lists' headers and the camera labels.
        const std::vector<std::string> logHeaders = {file.Text(kFrmSetting, "colDate"),
                                                     file.Text(kFrmSetting, "colIPAddress"),
                                                     file.Text(kFrmSetting, "colEvent")};
        // The 16 lists share the same three headers, so the texts are read once, outside the loop.
        for (int n = 1; n <= 16; ++n) {
            SetColumns(form.lvLogList(n), logHeaders);
        }
        LoadCameraIDTexts(file, state);
        // 7 to 12. The text tables.
        complete = LoadMessageTables(file, state, texts);
    });
    return complete;
}

}  // namespace pv::viewer
