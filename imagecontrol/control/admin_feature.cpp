// The administration members: the configuration block (GetConfig,
// SetConfig, GetConfigValue, GetConfigValueBSTR, SetConfigValue), image
// settings, clock, users, reset and factory reset; the family probe, the
// login and the password checks, synchronous or on workers whose ends
// (WM_USER+2 probe, WM_USER+4 login, WM_USER+5 image settings) fire
// EndProbeDevice, EndLoginCamera and EndGetImageConfig here on the window
// thread. What each member does per family is in camera_admin.cpp and
// family_probe.cpp.
#include "imagecontrol/control/camera_admin.h"
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/fetch/camera_family.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_FALSE;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
namespace id = dispid;

Variant TextResult(std::string text) {
    return Variant::BStr(Text(std::move(text)));
}

// The seven short arguments starting at `first`.
SevenValues SevenIn(Call& call, std::size_t first) {
    // Callers pass the index of the first short; with first = 0, argument 3 lands in values[3].
    SevenValues values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        values[i] = call.i2(first + i);
    }
    return values;
}

// The seven short out arguments as the caller set them, and their writing.
SevenValues SevenOut(Call& call) {
    // These values seed the array handed to GetImageConfig or GetTime, so a slot the call does not
    // overwrite goes back as the caller set it. Out arguments are numbered apart from the in
    // arguments: GetImageConfig reads its mode from in argument 0 and its first value from out
    // argument 0.
    SevenValues values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // An out argument that cannot be read as a short counts as 0.
        values[i] = call.out(i).toI2().value_or(0);
    }
    return values;
}

// Called once the result is known to be kDone, so a failed read leaves the caller's variables
// untouched.
void WriteSevenOut(Call& call, const SevenValues& values) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        call.out(i) = Variant::I2(values[i]);
    }
}

// An empty result leaves the call's return value unset, while the member still returns S_OK. This
// keeps "no answer" apart from a code such as kFailed.
void SetResult(Call& call, const std::optional<int32_t>& result) {
    if (result) {
        call.result() = Variant::I4(*result);
    }
}

// For these families AddUser goes to AddLocalUser; the other two it serves go to AddCameraUser.
bool IsBlockFamily(int32_t family) {
    return family == kFamilyProprietary || family == kFamilyHttpJpeg || family == kFamilyHttpMjpeg;
}

// Turns automation calls into CameraAdmin calls and finished work into events. Worker bodies
// capture shared pointers and a poster, never this object, so they do not depend on its lifetime;
// events are fired from HandleMessage and not from a worker.
class AdminFeature final : public Feature {
public:
    // admin_ is built on the same connection and config records that this class holds. What a
    // member writes there, such as a user name, is therefore what the next admin_ call works with,
    // without being passed as an argument.
    explicit AdminFeature(FeatureHost& host)
        : host_(host),
          config_(host.records().config),
          connection_(host.records().connection),
          admin_(std::make_shared<CameraAdmin>(
              AdminRecords{host.records().connection, host.records().config, host.records().devices,
                           host.records().cgi})) {}

    void RegisterMembers(const MemberRegistry& members) override {
        RegisterConfigMembers(members);
        RegisterCameraMembers(members);
        RegisterUserMembers(members);
        RegisterProbeMembers(members);
    }

    // Returns true when the message belongs to this feature, even if no event was fired for it,
    // and false so that others may have it.
    bool HandleMessage(const window::Message& m) override {
        const auto result = static_cast<int32_t>(m.wParam);
        switch (m.msg) {
            case kMsgProbeDone:
                host_.FireEvent(event::EndProbeDevice, {Variant::I4(result)});
                return true;
            case kMsgLoginDone:
                // Only a report with wParam 0 is an end of the login.
                if (m.wParam == 0) {
                    // The login code travels in lParam because wParam is taken by the 0 tested
                    // above; the probe and image settings messages carry their code in wParam.
                    host_.FireEvent(event::EndLoginCamera,
                                    {Variant::I4(static_cast<int32_t>(m.lParam))});
                }
                return true;
            case kMsgImageConfigDone: {
                // The message carries just the result code. The seven values are read from the
                // shared record, where the worker stores them before it posts.
                const auto& r = config_->ImageConfigResult;
                host_.FireEvent(
                    event::EndGetImageConfig,
                    {Variant::I4(result), Variant::I2(r[0].load()), Variant::I2(r[1].load()),
                     Variant::I2(r[2].load()), Variant::I2(r[3].load()), Variant::I2(r[4].load()),
                     Variant::I2(r[5].load()), Variant::I2(r[6].load())});
                return true;
            }
            default:
                return false;
        }
    }

    // The worker bodies take a stop token but do not look at it, so closing the shared socket is
    // the one step this class takes to cut their work short.
    void WakeWorkers() override { config_->ConfigSocket.CloseConnection(); }

private:
    void RegisterConfigMembers(const MemberRegistry& on) {
        on.method(id::GetConfig, [this](Call& call) {
            SetResult(call, admin_->GetConfig());
            return S_OK;
        });
        on.method(id::SetConfig, [this](Call& call) {
            SetResult(call, admin_->SetConfig(call.i4(0), call.i4(1)));
            return S_OK;
        });
        on.method(id::GetConfigValue, [this](Call& call) {
            // Answers from the stored block and selectors without going through admin_.
            const std::optional<int32_t> value = discovery::GetConfigNumber(
                config_->Block.get(), config_->Selectors.get(), call.i4(0));
            SetResult(call, value);
            return S_OK;
        });
        on.method(id::GetConfigValueBSTR, [this](Call& call) {
            // An index that yields no text leaves the return value unset and still counts as
            // success.
            if (const std::optional<std::string> text = discovery::GetConfigText(
                    config_->Block.get(), config_->Selectors.get(), call.i4(0))) {
                call.result() = TextResult(*text);
            }
            return S_OK;
        });
        on.method(id::SetConfigValue, [this](Call& call) -> HRESULT {
            return SetConfigValue(call.i4(0), call.in(1).deref());
        });
    }

    // Edits local copies of the block and the selectors, then stores both. The index, not the type
    // of the value passed in, decides whether it is set as text or as a number.
    HRESULT SetConfigValue(int32_t index, const Variant& value) {
        discovery::ConfigBlock block = config_->Block.get();
        discovery::ConfigSelectors selectors = config_->Selectors.get();
        discovery::ConfigSetResult result;
        if (discovery::TakesConfigText(index)) {
            // An empty value, or one with no text form, sets the empty string; this differs from
            // the number branch, where an unusable value leaves the block alone.
            const std::optional<Text> text = value.isEmpty() ? std::nullopt : value.toText();
            result = discovery::SetConfigText(block, selectors, index, text ? text->str() : "");
        } else {
            // A value that is no number changes nothing.
            const std::optional<int32_t> number = value.toI4();
            // Even without a number, the index is still checked: a refused index ends in
            // E_INVALIDARG, any other in S_OK with the block as it was.
            result = number ? discovery::SetConfigNumber(block, selectors, index, *number)
                            : (discovery::IsRefusedConfigIndex(index)
                                   ? discovery::ConfigSetResult::Refused
                                   : discovery::ConfigSetResult::Done);
        }
        // Stored before the outcome is looked at, so whatever a partial set did change is kept.
        config_->Block.set(block);
        config_->Selectors.set(selectors);
        switch (result) {
            case discovery::ConfigSetResult::Refused:
                return E_INVALIDARG;
            case discovery::ConfigSetResult::Partial:
                // S_FALSE is a success code: a caller that tests just for failure sees a partial
                // set as done.
                return S_FALSE;
            default:
                return S_OK;
        }
    }

    void RegisterCameraMembers(const MemberRegistry& on) {
        on.method(id::SetImageConfig, [this](Call& call) {
            SetResult(call, admin_->SetImageConfig(SevenIn(call, 0)));
            return S_OK;
        });
        on.method(id::GetImageConfig, [this](Call& call) {
            // Mode 0 reads during the call and fills the out arguments; mode 1 starts a worker and
            // leaves them alone. Other modes set no return value.
            const int32_t mode = call.i4(0);
            if (mode == 0) {
                SevenValues values = SevenOut(call);
                const std::optional<int32_t> result = admin_->GetImageConfig(values);
                if (result == kDone) {
                    WriteSevenOut(call, values);
                }
                // Here an empty result becomes kFailed, whereas GetTime leaves the return value
                // unset.
                call.result() = Variant::I4(result.value_or(kFailed));
            } else if (mode == 1) {
                call.result() = Variant::I4(StartImageConfigWorker());
            }
            return S_OK;
        });
        on.method(id::GetTime, [this](Call& call) {
            SevenValues clock = SevenOut(call);
            const std::optional<int32_t> result = admin_->GetTime(clock);
            if (result == kDone) {
                WriteSevenOut(call, clock);
            }
            SetResult(call, result);
            return S_OK;
        });
        on.method(id::SetTime, [this](Call& call) {
            SetResult(call, admin_->SetTime(SevenIn(call, 0)));
            return S_OK;
        });
        on.method(id::Reset, [this](Call& call) {
            SetResult(call, admin_->Reset(false));
            return S_OK;
        });
        on.method(id::FactoryReset, [this](Call& call) {
            // The flag tells the two resets apart: true for the factory reset, false for the plain
            // one.
            SetResult(call, admin_->Reset(true));
            return S_OK;
        });
    }

    // Lets one image settings worker run at a time. ImageConfigBusy goes from 0 to 1 in one atomic
    // step, so of two calls at once the second gets kFailed. After that, each way out has to set
    // it back to 0.
    int32_t StartImageConfigWorker() {
        int32_t idle = 0;
        if (!config_->ImageConfigBusy.compare_exchange_strong(idle, 1)) {
            return kFailed;
        }
        const uint32_t worker = host_.StartWorker(
            "GetImageConfig",
            [admin = admin_, config = config_, poster = host_.poster()](std::stop_token) {
                // Starts from the values of the last run, so a slot the camera read does not fill
                // keeps its earlier value.
                SevenValues values{};
                for (std::size_t i = 0; i < values.size(); ++i) {
                    values[i] = config->ImageConfigResult[i].load();
                }
                const int32_t result = admin->GetImageConfig(values).value_or(kFailed);
                for (std::size_t i = 0; i < values.size(); ++i) {
                    config->ImageConfigResult[i] = values[i];
                }
                // Cleared after the values are stored but before the message is posted, so a host
                // that asks again from within EndGetImageConfig is not turned away by this run.
                config->ImageConfigBusy = 0;
                poster.Post(kMsgImageConfigDone, result);
            });
        // No worker started, so its body will never clear the flag; without this line every later
        // request would fail.
        if (worker == 0) {
            config_->ImageConfigBusy = 0;
            return kFailed;
        }
        // Means the worker was started; the outcome of the read comes with the event.
        return kDone;
    }

    void RegisterUserMembers(const MemberRegistry& on) {
        on.method(id::GetUserCount, [this](Call& call) {
            call.result() = Variant::I2(admin_->GetUserCount());
            return S_OK;
        });
        on.method(id::AddUser, [this](Call& call) -> HRESULT {
            const int32_t family = connection_->Protocol.load();
            // The family is tested before the arguments, so for a family not served a null name is
            // no error: the call returns S_OK with no return value.
            const bool served =
                IsBlockFamily(family) || family == kFamilyGoform || family == kFamilySystemPages;
            if (!served) {
                return S_OK;
            }
            if (call.text(0).isNull()) {
                call.result() = Variant::I4(kFailed);
                return E_INVALIDARG;
            }
            const std::string name = call.text(0).str();
            // Keeps a null password apart from an empty one. AddCameraUser is given the
            // difference; AddLocalUser gets an empty string for both.
            const std::optional<std::string> password =
                call.text(1).isNull() ? std::nullopt
                                      : std::optional<std::string>(call.text(1).str());
            if (IsBlockFamily(family)) {
                call.result() =
                    Variant::I4(admin_->AddLocalUser(name, password.value_or(""), call.i2(2)));
            } else {
                SetResult(call, admin_->AddCameraUser(name, password, call.i2(2)));
            }
            return S_OK;
        });
        on.method(id::DeleteUser, [this](Call& call) {
            call.result() = Variant::I4(admin_->DeleteUser(call.i2(0)));
            return S_OK;
        });
        on.method(id::GetUser, [this](Call& call) {
            // When there is no such user, the three out arguments stay as the caller set them and
            // kFailed is returned with S_OK.
            const std::optional<discovery::ConfigUser> user = admin_->GetUser(call.i2(0));
            if (!user) {
                call.result() = Variant::I4(kFailed);
                return S_OK;
            }
            call.out(0) = TextResult(user->name);
            call.out(1) = TextResult(user->password);
            call.out(2) = Variant::I2(user->privilege);
            call.result() = Variant::I4(kDone);
            return S_OK;
        });
    }

    void RegisterProbeMembers(const MemberRegistry& on) {
        on.method(id::ProbeDevice, [this](Call& call) {
            // Stored before the probe starts, so a worker finds it in place. It is written
            // whatever the mode, and stays in the connection record after the call.
            connection_->SkipAuthQuery = static_cast<int32_t>(call.boolean(1));
            const int32_t mode = call.i4(0);
            if (mode == 0) {
                call.result() = Variant::I4(admin_->ProbeDevice());
            } else if (mode == 1) {
                const uint32_t worker = host_.StartWorker(
                    "ProbeDevice", [admin = admin_, poster = host_.poster()](std::stop_token) {
                        poster.Post(kMsgProbeDone, admin->ProbeDevice());
                    });
                // In worker mode kDone says that the probe was started; its own result arrives
                // through EndProbeDevice.
                call.result() = Variant::I4(worker != 0 ? kDone : kFailed);
            }
            return S_OK;
        });
        on.method(id::LoginCamera, [this](Call& call) {
            if (call.boolean(0) != 0) {
                const uint32_t worker = host_.StartWorker(
                    "LoginCamera", [admin = admin_, poster = host_.poster()](std::stop_token) {
                        // The 0 in wParam is required: HandleMessage fires EndLoginCamera for no
                        // other value.
                        poster.Post(kMsgLoginDone, 0, admin->LoginCheck());
                    });
                call.result() = Variant::I4(worker != 0 ? kDone : kFailed);
            } else {
                call.result() = Variant::I4(admin_->LoginCheck());
            }
            return S_OK;
        });
        on.method(id::IsNeedPassword, [this](Call& call) {
            call.result() = Variant::I4(admin_->IsNeedPassword());
            return S_OK;
        });
        on.method(id::CheckPassword, [this](Call& call) {
            // Must come before the check, which takes no arguments and works from the connection
            // record.
            StoreCredentials(call);
            SetResult(call, admin_->CheckPassword());
            return S_OK;
        });
        on.method(id::IsRequireAuthenticationBroadcast, [this](Call& call) {
            call.result() = Variant::I4(admin_->IsRequireAuthenticationBroadcast());
            return S_OK;
        });
        on.method(id::CheckPasswordBroadcast, [this](Call& call) {
            StoreCredentials(call);
            call.result() = Variant::I4(admin_->CheckPasswordBroadcast());
            return S_OK;
        });
    }

    // Overwrites the shared credentials and keeps no copy of the old ones, so the new pair stays
    // in force even if the check that follows fails.
    void StoreCredentials(Call& call) {
        connection_->UserName.set(call.text(0).str());
        connection_->Password.set(call.text(1).str());
    }

    // Held by reference, so the host has to outlive this feature.
    FeatureHost& host_;
    std::shared_ptr<CameraConfig> config_;
    std::shared_ptr<ConnectionSettings> connection_;
    // Shared with running workers, whose copies keep it alive until they finish.
    std::shared_ptr<CameraAdmin> admin_;
};

}  // namespace

std::unique_ptr<Feature> MakeAdminFeature(FeatureHost& host) {
    return std::make_unique<AdminFeature>(host);
}

}  // namespace pv::imagecontrol
