// Pages 3, 4 and 6 to 9 as the settings window's table sees them: each
// row's class loads its page, runs its change test and applies it, the
// motion, schedule and storage pages through the recording subsystem's
// apply procedures, mail and proxy through their own pages.
#pragma once

#include "viewer/settings/mail_page.h"
#include "viewer/settings/motion_function_page.h"
#include "viewer/settings/motion_setting_page.h"
#include "viewer/settings/proxy_page.h"
#include "viewer/settings/record_page.h"
#include "viewer/settings/schedule_page.h"
#include "viewer/settings/settings_page.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

// Has no Changed of its own, so the answer of SettingsPage applies. The context is held by
// reference and must outlive the entry, as for the other entries here.
class MotionSettingPageEntry : public SettingsPage {
public:
    explicit MotionSettingPageEntry(PageContext& context)
        : p_(context), page_(context.c, context.services) {}
    bool Load() override {
        p_.window.ShowButtons(kApplyButton);
        // The result is false when there is no camera; the Apply button has been asked for by
        // then.
        return page_.LoadMotionSettingPage();
    }
    // Goes through the recording pointer without a test, so that service must be set before an
    // apply; the same holds for the other entries that use it.
    bool Apply() override { return p_.services.recording->ApplyMotionSetting(); }

private:
    PageContext& p_;
    MotionSettingPage page_;
};

class MotionFunctionPageEntry : public SettingsPage {
public:
    explicit MotionFunctionPageEntry(PageContext& context)
        : p_(context), page_(context.c, context.services) {}
    bool Load() override {
        p_.window.ShowButtons(kApplyButton);
        return page_.LoadMotionFunctionPage();
    }
    // Compares with the record of the camera in the given slot, so the caller must pass the slot
    // the page is showing.
    bool Changed(int slot) override { return page_.MotionFunctionChanged(slot); }
    bool Apply() override { return p_.services.recording->ApplyMotionFunction(); }

private:
    PageContext& p_;
    MotionFunctionPage page_;
};

// Both the load result and the slot's change test come straight from the page, while storing is
// left to the recording service.
class SchedulePageEntry : public SettingsPage {
public:
    explicit SchedulePageEntry(PageContext& context)
        : p_(context), page_(context.c, context.services) {}
    bool Load() override {
        p_.window.ShowButtons(kApplyButton);
        return page_.LoadSchedulePage();
    }
    bool Changed(int slot) override { return page_.ScheduleChanged(slot); }
    bool Apply() override { return p_.services.recording->ApplySchedule(); }

private:
    PageContext& p_;
    SchedulePage page_;
};

class RecordPageEntry : public SettingsPage {
public:
    explicit RecordPageEntry(PageContext& context)
        : p_(context), page_(context.c, context.services) {}
    bool Load() override {
        p_.window.ShowButtons(kApplyButton);
        page_.LoadRecordPage();
        // LoadRecordPage returns nothing, so this page has no way to report a failed load.
        return true;
    }
    // The slot is ignored because the storage page's test takes no camera.
    bool Changed(int) override { return page_.RecordChanged(); }
    bool Apply() override { return p_.services.recording->ApplyRecordSetting(); }

private:
    PageContext& p_;
    RecordPage page_;
};

// Built from the viewer context alone: the mail page applies itself and needs no recording
// service.
class MailPageEntry : public SettingsPage {
public:
    explicit MailPageEntry(PageContext& context) : p_(context), page_(context.c) {}
    bool Load() override {
        p_.window.ShowButtons(kApplyButton);
        page_.LoadEmailPage();
        return true;
    }
    bool Changed(int) override { return page_.EmailChanged(); }
    // The page's own result is handed back, so a refusal, such as of the mail interval, is decided
    // there and not in this entry.
    bool Apply() override { return page_.ApplyEmailSetting(); }

private:
    PageContext& p_;
    MailPage page_;
};

// Follows the mail entry's pattern: loading always reports true, the change test takes no slot,
// and the page does its own apply.
class ProxyPageEntry : public SettingsPage {
public:
    explicit ProxyPageEntry(PageContext& context) : p_(context), page_(context.c) {}
    bool Load() override {
        p_.window.ShowButtons(kApplyButton);
        page_.LoadProxyPage();
        return true;
    }
    bool Changed(int) override { return page_.ProxyChanged(); }
    bool Apply() override { return page_.ApplyProxyServer(); }

private:
    PageContext& p_;
    ProxyPage page_;
};

}  // namespace pv::viewer
