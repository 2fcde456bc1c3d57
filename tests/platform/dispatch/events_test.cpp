#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/dispatch/events.h"

namespace pv::dispatch {
namespace {

const TypeInfo& SampleEvents() {
    static const TypeInfo type("_ISampleEvents", "{AAAAAAAA-2222-3333-4444-555555555555}",
                               {{1, "Changed", kMethod, {}, {{"long", "code"}, {"short", "v"}}}});
    return type;
}

// Records each call as "<name>:<dispid>:<arguments>" into a shared log and
// may run an action during the call.
class RecordingSink : public IEventSink {
public:
    RecordingSink(std::string name, std::vector<std::string>& log)
        : name_(std::move(name)), log_(log) {}

    HRESULT OnEvent(DispId id, std::span<const Variant> args) override {
        std::string entry = name_ + ":" + std::to_string(id);
        for (const Variant& a : args) {
            entry += std::string(":") + VarTypeName(a.type()) + "=" + a.toText()->str();
        }
        log_.push_back(entry);
        if (during) {
            during();
        }
        return S_OK;
    }

    std::function<void()> during;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

TEST(ConnectionPoint, FiresToEverySinkInAdviseOrderWithTypedArguments) {
    ConnectionPoint cp(SampleEvents());
    std::vector<std::string> log;
    auto a = std::make_shared<RecordingSink>("a", log);
    auto b = std::make_shared<RecordingSink>("b", log);
    auto c = std::make_shared<RecordingSink>("c", log);
    uint32_t ca = cp.Advise(a);
    uint32_t cb = cp.Advise(b);
    uint32_t cc = cp.Advise(c);
    EXPECT_NE(ca, 0u);
    EXPECT_NE(ca, cb);
    EXPECT_NE(cb, cc);
    EXPECT_EQ(cp.sinkCount(), 3u);

    const Variant args[] = {Variant::I4(5), Variant::I2(-2)};
    cp.Fire(1, args);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1:VT_I4=5:VT_I2=-2", "b:1:VT_I4=5:VT_I2=-2",
                                             "c:1:VT_I4=5:VT_I2=-2"}));

    EXPECT_EQ(cp.Unadvise(cb), S_OK);
    EXPECT_EQ(cp.Unadvise(cb), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(cp.Unadvise(12345), CONNECT_E_NOCONNECTION);
    log.clear();
    cp.Fire(1, args);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1:VT_I4=5:VT_I2=-2", "c:1:VT_I4=5:VT_I2=-2"}));
    EXPECT_EQ(cp.Advise(nullptr), 0u);
}

TEST(ConnectionPoint, ArgumentsReachSinksInTheDeclaredTypes) {
    ConnectionPoint cp(SampleEvents());
    std::vector<std::string> log;
    cp.Advise(std::make_shared<RecordingSink>("a", log));
    const Variant loose[] = {Variant::I2(5), Variant::I4(-2)};
    cp.Fire(1, loose);
    const Variant unknown[] = {Variant::R8(1.5)};
    cp.Fire(7, unknown);  // not in the table: passed as it is
    EXPECT_EQ(log, (std::vector<std::string>{"a:1:VT_I4=5:VT_I2=-2", "a:7:VT_R8=1.5"}));
}

TEST(ConnectionPoint, AdviseAndUnadviseDuringAFire) {
    ConnectionPoint cp(SampleEvents());
    std::vector<std::string> log;
    auto a = std::make_shared<RecordingSink>("a", log);
    auto b = std::make_shared<RecordingSink>("b", log);
    auto c = std::make_shared<RecordingSink>("c", log);
    auto late = std::make_shared<RecordingSink>("late", log);
    uint32_t ca = cp.Advise(a);
    cp.Advise(b);
    uint32_t cc = cp.Advise(c);

    // a unadvises itself and c, and advises a new sink; b drops its own last
    // reference by being unadvised while it runs.
    uint32_t lateCookie = 0;
    a->during = [&] {
        EXPECT_EQ(cp.Unadvise(ca), S_OK);
        EXPECT_EQ(cp.Unadvise(cc), S_OK);
        lateCookie = cp.Advise(late);
        a->during = nullptr;
    };
    cp.Fire(1, {});
    // c was unadvised before its turn; the new sink waits for the next round.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1"}));

    log.clear();
    cp.Fire(1, {});
    EXPECT_EQ(log, (std::vector<std::string>{"b:1", "late:1"}));
    EXPECT_NE(lateCookie, 0u);
}

TEST(ConnectionPoint, SinkUnadvisedDuringItsOwnCallStaysAliveForTheCall) {
    ConnectionPoint cp(SampleEvents());
    std::vector<std::string> log;
    uint32_t cookie = 0;
    {
        auto only = std::make_shared<RecordingSink>("only", log);
        cookie = cp.Advise(only);
        only->during = [&cp, &cookie, &log] {
            cp.Unadvise(cookie);              // drops the connection point's reference
            log.push_back("after unadvise");  // the sink is still alive here
        };
    }
    cp.Fire(1, {});
    EXPECT_EQ(log, (std::vector<std::string>{"only:1", "after unadvise"}));
    EXPECT_EQ(cp.sinkCount(), 0u);
}

TEST(ConnectionPoint, OwnerDestroyedByASinkEndsTheRound) {
    // A host may release the control, and with it the connection point, from
    // inside an event; the round ends there and no later sink is called.
    auto cp = std::make_unique<ConnectionPoint>(SampleEvents());
    std::vector<std::string> log;
    auto first = std::make_shared<RecordingSink>("first", log);
    auto second = std::make_shared<RecordingSink>("second", log);
    cp->Advise(first);
    cp->Advise(second);
    first->during = [&cp] { cp.reset(); };
    ConnectionPoint* firing = cp.get();
    firing->Fire(1, {});
    EXPECT_EQ(cp, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1"}));
}

}  // namespace
}  // namespace pv::dispatch
