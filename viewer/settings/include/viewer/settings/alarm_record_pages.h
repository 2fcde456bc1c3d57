// The settings pages of motion regions, motion actions, recording schedule,
// recording storage, mail and proxy, made once over the main window. The
// settings window's page table calls their loaders and change tests, and
// the apply procedures of the mail and proxy pages; the motion, schedule and
// storage pages are applied by the recording subsystem. DrawMotionRegions
// of the settings services is the motion setting page's.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/settings/mail_page.h"
#include "viewer/settings/motion_function_page.h"
#include "viewer/settings/motion_setting_page.h"
#include "viewer/settings/proxy_page.h"
#include "viewer/settings/record_page.h"
#include "viewer/settings/schedule_page.h"

namespace pv::viewer {

struct AlarmRecordPages {
    AlarmRecordPages(ViewerContext& context, const ViewerServices& services)
        : motionSetting(context, services),
          motionFunction(context, services),
          schedule(context, services),
          record(context, services),
          mail(context),
          proxy(context) {}

    MotionSettingPage motionSetting;    // page 3
    MotionFunctionPage motionFunction;  // page 4
    SchedulePage schedule;              // page 9
    RecordPage record;                  // page 8
    MailPage mail;                      // page 6
    ProxyPage proxy;                    // page 7
};

}  // namespace pv::viewer
