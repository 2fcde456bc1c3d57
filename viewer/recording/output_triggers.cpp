/*
 * Switches a camera's outputs on at motion and off again when their time is up. SwitchOnAtMotion
 * stores in the trigger state what it did and when, and tmrTrig_Timer works from that state to end
 * or repeat the output and to let the trigger fire again. Both go through SetOutputTrigger to
 * Send, which picks the control calls by the slot's Protocol. Since control exceptions are
 * swallowed on the way, the state says what was asked for, not what the camera confirmed.
 */
#include "viewer/recording/output_triggers.h"

#include <exception>

#include "viewer/core/forms/camera_slots.h"
#include "viewer/recording/whole_seconds.h"

namespace pv::viewer {

namespace {

// The web family whose single output is one setting of its trigger page,
// and the stand-in family that switches outputs by a form.
constexpr std::int32_t kTriggerPageFamily = 4;
constexpr std::int32_t kTriggerFormFamily = 5;
// The text that leaves the other output of a form unchanged.
constexpr const char* kOutputUnchanged = "-1";

}  // namespace

void OutputTriggers::SetOutputTrigger(int slot, int output, bool on) {
    try {
        Send(slot, output, on);
    } catch (const std::exception&) {
        // The viewer's own state of the output is kept whatever the camera
        // answered.
    }
}

void OutputTriggers::Send(int slot, int output, bool on) {
    const std::string value = on ? "1" : "0";
    CameraSlots& controls = c_.cameraSlots;
    switch (c_.state.Cameras(slot).Protocol) {
        case kTriggerPageFamily: {
            ImageControlClient& cam = controls.Cam(slot);
            cam.CGIAPNAME("/goform/trigger_cfg");
            // The setting is changed and posted only after the page was read; a result of -1 ends
            // the attempt quietly. The output number plays no part in this family.
            if (cam.GetCGIConfig(1) == -1) {
                cam.SetParameterValue("Activated", value);
                cam.PostCGIConfig(1);
            }
            break;
        }
        case kTriggerFormFamily: {
            Im4ViewerClient& im4 = controls.CIM4V(slot);
            im4.FormPath("/goform/trigger.cgi");
            im4.ReadForm();
            im4.SendForm();
            // Both fields are filled for each post: switching output 2 on gives Trigger "-1" and
            // Trigger2 "1", so output 1 keeps its state.
            im4.SetFormValue("Trigger", output == 1 ? value : kOutputUnchanged);
            im4.SetFormValue("Trigger2", output == 2 ? value : kOutputUnchanged);
            im4.PostForm();
            break;
        }
        default:
            controls.Cam(slot).SetOutputTriggerValue(output, on ? 1 : 0);
            break;
    }
}

void OutputTriggers::SwitchOnAtMotion(int slot) {
    CameraRecord& rec = c_.state.Cameras(slot);
    if (!rec.SupplyTrig) {
        return;
    }
    for (int t = 1; t <= kOutputTriggers; ++t) {
        OutputTriggerState& trigger = rec.Triggers(t);
        // Fired holds back a second firing until the timer clears it, and OutputOn keeps further
        // motion from restarting an on-time that is already running.
        if (trigger.Enabled == 1 && !trigger.Fired && !trigger.OutputOn) {
            SetOutputTrigger(slot, t, true);
            trigger.OutputOn = true;
            trigger.Fired = true;
            trigger.FiredTime = WholeSecondsNow(c_.runtime);
            // Both times start equal but part later: the timer may move OnSince on, while
            // FiredTime stays at the moment of firing.
            trigger.OnSince = trigger.FiredTime;
        }
    }
}

void OutputTriggers::tmrTrig_Timer() {
    const DateTime now = WholeSecondsNow(c_.runtime);
    const int count = c_.state.CamCount;
    for (int position = 1; position <= count; ++position) {
        const int slot = c_.state.CameraOrder(position);
        // The order list may hold a number that is no slot; it is skipped before it can index
        // Cameras.
        if (!OneBased<CameraRecord, kCameraSlots>::InRange(slot)) {
            continue;
        }
        CameraRecord& rec = c_.state.Cameras(slot);
        if (!rec.SupplyTrig) {
            continue;
        }
        for (int t = 1; t <= kOutputTriggers; ++t) {
            OutputTriggerState& trigger = rec.Triggers(t);
            if (trigger.Enabled != 1) {
                continue;
            }
            if (trigger.OutputOn) {
                const auto on = WholeSecondsBetween(trigger.OnSince, now);
                // An OnTime of 0 sets no end: the on command is sent again after each whole
                // second, and OnSince moves along to time the next one. With an OnTime of 5, an
                // output on since second 10 goes off at the first tick at second 15 or later.
                if (trigger.OnTime == 0) {
                    if (on > 0) {
                        SetOutputTrigger(slot, t, true);
                        trigger.OnSince = now;
                    }
                } else if (on >= trigger.OnTime) {
                    SetOutputTrigger(slot, t, false);
                    trigger.OutputOn = false;
                }
            }
            // The trigger is free again after one whole second, though an output that is still on
            // goes on blocking it through OutputOn.
            if (trigger.Fired && WholeSecondsBetween(trigger.FiredTime, now) > 0) {
                trigger.Fired = false;
            }
        }
    }
}

}  // namespace pv::viewer
