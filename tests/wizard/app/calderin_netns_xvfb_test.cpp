// Calderin under a real X server, set up as an operator does it, inside a
// namespace pair of the test's own (the wizard in A, the cameras in B): the
// first search lists a family-0 camera of UDP port 62976 and a camera of the
// multicast family; each camera's row reads that camera onto the
// administrator page (the camera itself accepts its own account there) and
// the network page (its address). The UDP camera sits at an address outside
// the PC's network: its read ends in the address repair, whose dialogs move
// it to a free address of the network, and after its restart it answers
// there.
//
// What the window shows is read without looking at its letters: a list row
// or a text box copied to the X clipboard (Ctrl+C) and read back with xclip,
// and which page is up from a few places whose plain white or not tells the
// camera list, the administrator page and the network page apart.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app_environment.h"
#include "calderin_on_x.h"
#include "child_process.h"
#include "discovery_camera.h"
#include "http_server.h"
#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/udp_requests.h"
#include "multicast_camera.h"
#include "netns_pair.h"
#include "platform/dispatch/control_factory.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "temp_folder.h"
#include "ulvond_camera.h"
#include "waits.h"
#include "wizard/core/control_clients.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::wizard::test {
namespace {

using namespace std::chrono_literals;

constexpr QSize kMainSize(640, 480);

// Places in the main window (its own coordinates), as the pages lay them out.
constexpr QPoint kNext(500, 447);  // CmdWizard on page 1, CmdNext on pages 2 and 3
constexpr QPoint kBack(410, 447);
constexpr QPoint kExit(590, 447);
constexpr QPoint kListBelowRows(320, 380);
constexpr QPoint kAdminIdBox(395, 112);
constexpr QPoint kAdminPasswordBox(395, 146);
constexpr QPoint kIpAddressBox(395, 82);
// The search banner's place on the list, empty once the search has ended.
constexpr QRect kBannerPlace(170, 200, 300, 40);
// The list's empty part below two rows.
constexpr QRect kListEmptyPart(450, 300, 150, 100);
// The right ends of two boxes, beyond any address or account they hold:
// page 3's IP address box, and page 2's administrator ID box (page 3's
// subnet mask box lies there as well).
constexpr QRect kIpBoxEnd(470, 74, 40, 16);
constexpr QRect kAdminIdBoxEnd(470, 104, 40, 16);

// The repair's dialogs: their sizes (the busy windows and the question carry
// the program's caption as the main window does) and their places.
constexpr QSize kQuestionSize(480, 160);
constexpr QPoint kQuestionYes(144, 122);
constexpr QPoint kCheckId(240, 28);
constexpr QPoint kCheckPassword(240, 64);
constexpr QPoint kCheckOk(188, 114);
constexpr QPoint kChangeAddressBox(268, 64);
constexpr QPoint kChangeOk(204, 285);

struct Account {
    std::string id;
    std::string password;
};

// A kit camera as the test knows it: how its row starts, its account and the
// address its network page shows.
struct KnownCamera {
    std::string name;
    std::string listedMac;
    Account account;
    std::string pageAddress;
};

// A family-0 configuration block with its address, account and no
// wireless interface, at the offsets the camera's firmware keeps them.
discovery::Bytes ConfigBlock(const discovery::Ipv4& address, const discovery::Ipv4& mask,
                             const discovery::Ipv4& gateway, const Account& account) {
    discovery::Bytes block(8192, 0);
    block[160] = 0x01;  // fixed address
    std::memcpy(block.data() + 140, account.id.data(), account.id.size());
    std::memcpy(block.data() + 152, account.password.data(), account.password.size());
    std::memcpy(block.data() + 162, address.data(), 4);
    std::memcpy(block.data() + 166, mask.data(), 4);
    std::memcpy(block.data() + 170, gateway.data(), 4);
    return block;
}

// The login text the Ulvond camera accepts: the viewer control's encoding
// of the account, URL-encoded, as the wizard sends it.
std::string UlvondLogin(const Account& account) {
    dispatch::RegistryControlFactory factory(PV_CLASS_REGISTRY_FILE);
    std::shared_ptr<dispatch::Control> control;
    EXPECT_EQ(factory.Create(kZelViewerProgId, control), dispatch::S_OK);
    if (!control) {
        return {};
    }
    ZelViewerClient encoder(control);
    encoder.SetID(account.id);
    encoder.SetPwd(account.password);
    return common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(encoder.encode())));
}

bool AllWhite(const QImage& image, QRect area) {
    if (image.isNull()) {
        return false;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                return false;
            }
        }
    }
    return true;
}

// The wizard's windows on the X server, driven by xdotool.
class WizardOnX {
public:
    WizardOnX(std::vector<std::string> env, std::string display, std::filesystem::path folder)
        : x_(env), env_(std::move(env)), display_(std::move(display)), folder_(std::move(folder)) {}

    void Attach(pid_t pid, std::string mainWindow) {
        pid_ = pid;
        main_ = std::move(mainWindow);
    }
    const std::string& main() const { return main_; }

    std::string Tool(const std::vector<std::string>& args) { return x_.Tool(args, ToolOut()); }

    QRect Geometry(const std::string& window) {
        const std::string shell = Tool({"getwindowgeometry", "--shell", window});
        auto value = [&shell](const std::string& name) {
            const auto at = shell.find("\n" + name + "=");
            return at == std::string::npos ? -1 : std::stoi(shell.substr(at + name.size() + 2));
        };
        return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
    }

    // A visible window of the program with this name and size, waited for.
    std::string WaitForWindow(const std::string& name, QSize size) {
        std::string found;
        testkit::WaitUntil(
            [&] {
                std::istringstream ids(Tool({"search", "--all", "--onlyvisible", "--pid",
                                             std::to_string(pid_), "--name", "^" + name + "$"}));
                for (std::string id; std::getline(ids, id);) {
                    if (!id.empty() && Geometry(id).size() == size) {
                        found = id;
                        return true;
                    }
                }
                return false;
            },
            3 * testkit::kPatience);
        return found;
    }

    void Click(const std::string& window, QPoint at) {
        Tool({"windowfocus", "--sync", window});
        const QPoint place = Geometry(window).topLeft() + at;
        x_.Click(place, ToolOut());
    }
    void Key(const std::string& keys) { Tool({"key", "--clearmodifiers", keys}); }
    // Replaces the text of the box at `at`.
    void TypeInto(const std::string& window, QPoint at, const std::string& text) {
        Click(window, at);
        Key("ctrl+a");
        Tool({"type", "--delay", "20", text});
    }
    // What Ctrl+C copies from the focused control.
    std::string Copied() {
        Key("ctrl+c");
        const std::filesystem::path out = folder_ / "clipboard.txt";
        std::filesystem::remove(out);
        testkit::Run({"/usr/bin/xclip", "-o", "-selection", "clipboard"},
                     {.env = env_, .stdoutFile = out.string()}, testkit::kPatience);
        return testkit::ReadText(out);
    }
    // The text of the main window's box at `at` once it is `expected`, or
    // the last text read.
    std::string BoxText(QPoint at, const std::string& expected) {
        std::string text;
        testkit::WaitUntil([&] {
            Click(main_, at);
            Key("ctrl+a");
            text = Copied();
            return text == expected;
        });
        return text;
    }

    QImage MainShot() { return viewer::Grab(display_, Geometry(main_)); }
    // 1, 2 or 3 while that page is up, else 0.
    int ShownPage() {
        const QImage shot = MainShot();
        if (AllWhite(shot, kListEmptyPart)) {
            return 1;
        }
        if (AllWhite(shot, kIpBoxEnd)) {
            return 3;
        }
        return AllWhite(shot, kAdminIdBoxEnd) ? 2 : 0;
    }
    bool WaitForPage(int page) {
        return testkit::WaitUntil([&] { return ShownPage() == page; }, 3 * testkit::kPatience);
    }
    // Chooses the first (Home) or last (End) row of the camera list; what
    // its first cell shows. The click below the rows gives the list the
    // focus and clears its selection; a key selects only when it moves the
    // current row, so the other end comes first.
    std::string ChooseRow(const std::string& key) {
        Click(main_, kListBelowRows);
        Key(key == "Home" ? "End" : "Home");
        Key(key);
        return Copied();
    }
    // The first cells of the camera list's first and last rows once they
    // differ and the search has ended. The rows are painted as they come,
    // after the search banner, so with both rows up a banner no longer
    // seen means the search's end.
    std::pair<std::string, std::string> WaitForTwoRows() {
        std::pair<std::string, std::string> cells;
        testkit::WaitUntil(
            [&] {
                cells = {ChooseRow("Home"), ChooseRow("End")};
                return !cells.first.empty() && cells.first != cells.second;
            },
            3 * testkit::kPatience);
        testkit::WaitUntil(
            [&] {
                const QImage shot = MainShot();
                return AllWhite(shot, kListEmptyPart) && AllWhite(shot, kBannerPlace);
            },
            3 * testkit::kPatience);
        return cells;
    }

private:
    std::filesystem::path ToolOut() const { return folder_ / "xdotool.txt"; }

    viewer::XProgram x_;
    std::vector<std::string> env_;
    std::string display_;
    std::filesystem::path folder_;
    pid_t pid_ = 0;
    std::string main_;
};

// The reply of a family-0 camera to a probe sent to `address`, port 62976.
std::optional<discovery::Bytes> Probe(const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return std::nullopt;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(62976);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    const discovery::Bytes request = discovery::ProbeRequest(0x4711);
    std::optional<discovery::Bytes> reply;
    if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                 sizeof to) == static_cast<ssize_t>(request.size())) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1,
                   static_cast<int>(std::chrono::milliseconds(testkit::kPatience).count())) == 1) {
            discovery::Bytes bytes(2048);
            const ssize_t got = ::recv(fd, bytes.data(), bytes.size(), 0);
            if (got > 0) {
                bytes.resize(static_cast<std::size_t>(got));
                reply = bytes;
            }
        }
    }
    ::close(fd);
    return reply;
}

TEST(CalderinInNamespaces, ListsReadsAndRepairsKitCameras) {
    testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    testkit::NetnsPair pair;
    testkit::ScopedNetns inA(pair.nameA());  // the wizard, xdotool and xclip run in A
    // B stays silent to pings until the moved camera has restarted, so the
    // free-address search finds B's address free.
    const auto echo = [&pair](bool on) {
        ASSERT_EQ(testkit::Run({"ip", "netns", "exec", pair.nameB(), "sysctl", "-q", "-w",
                                std::string("net.ipv4.icmp_echo_ignore_all=") + (on ? "0" : "1")}),
                  0);
    };
    echo(false);
    const discovery::Ipv4 newAddress = discovery::ParseIPv4(pair.addressB()).address;

    // The UDP camera, at an address outside the PC's network.
    const Account doorAccount{"door", "Door2024"};
    testkit::DiscoveryCameraConfig doorConfig;
    doorConfig.netns = pair.nameB();
    doorConfig.address = {192, 168, 77, 9};
    doorConfig.gateway = {192, 168, 77, 1};
    doorConfig.name = "Door";
    doorConfig.userName = doorAccount.id;
    doorConfig.password = doorAccount.password;
    doorConfig.challenge[0] = 0x5A;
    testkit::DiscoveryCamera door(doorConfig);
    door.setConfigBlock(
        ConfigBlock(doorConfig.address, doorConfig.mask, doorConfig.gateway, doorAccount));

    // The multicast camera: its search answers come from B, its web pages
    // and tagged commands are served on A's loopback, the address it
    // reports.
    const Account gateAccount{"gate", "Gate2024"};
    testkit::HttpServer gateWeb;
    testkit::UlvondCameraConfig ulvond;
    ulvond.login = UlvondLogin(gateAccount);
    ASSERT_FALSE(ulvond.login.empty());
    ulvond.values = {{30, "0"},
                     {31, "127.0.0.1"},
                     {32, "00-0A-0B-0C-0D-0E"},
                     {33, "255.0.0.0"},
                     {34, "127.0.0.254"},
                     {35, "127.0.0.53"},
                     {36, "127.0.0.54"},
                     {65, "0"},
                     {66, "0"},
                     {67, ""},
                     {68, "1"},
                     {69, "0"},
                     {70, "0"},
                     {71, "0"},
                     {72, "0"},
                     {73, "0"},
                     {79, "0"}};
    testkit::UlvondCamera gate(gateWeb, ulvond);
    gateWeb.route("/getPort.asp",
                  {testkit::HttpText("HTTP/1.0 200 OK", {"Content-Type: text/plain"},
                                     "MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@PLX-SERVER-PORT=" +
                                         std::to_string(gate.packetPort()) + "@")});
    testkit::MulticastCameraConfig gateConfig;
    gateConfig.netns = pair.nameB();
    gateConfig.localAddress = pair.addressB();
    gateConfig.address = {127, 0, 0, 1};
    gateConfig.name = "Gate";
    gateConfig.webPort = gateWeb.port();
    testkit::MulticastCamera multicast(gateConfig);

    const std::map<std::string, KnownCamera> known = {
        {"Door", {"Door", " 00 11 22 33 44 55", doorAccount, pair.addressB()}},
        {"Gate", {"Gate", " 00 0A 0B 0C 0D 0E", gateAccount, "127.0.0.1"}},
    };
    auto cameraOfRow = [&known](const std::string& firstCell) -> const KnownCamera* {
        for (const auto& [name, camera] : known) {
            if (camera.listedMac == firstCell) {
                return &camera;
            }
        }
        return nullptr;
    };

    // Calderin with its texts, in A.
    const CalderinOnX setUp(xvfb.Environment());
    const testkit::TempFolder& folder = setUp.folder;
    const std::filesystem::path& program = setUp.program;
    const std::vector<std::string>& env = setUp.env;
    const std::filesystem::path errors = folder / "err.txt";
    testkit::ChildProcess wizard({program.string()}, {.env = env, .stderrFile = errors.string()});
    ASSERT_TRUE(wizard.started());
    const viewer::KillOnExit endProgram{wizard};
    WizardOnX x(env, xvfb.display(), folder.path());
    {
        viewer::XProgram finder(env);
        const std::string window =
            finder.WaitForWindow("Calderin", folder / "xdotool.txt", wizard.pid());
        ASSERT_FALSE(window.empty()) << testkit::ReadText(errors);
        x.Attach(wizard.pid(), window);
    }
    ASSERT_EQ(x.Geometry(x.main()).size(), kMainSize);

    // The first search lists both cameras, one a row.
    ASSERT_TRUE(testkit::WaitUntil([&] {
        return !door.Requests().empty() && !multicast.Requests().empty();
    })) << "the first search did not reach both cameras";
    const auto [first, last] = x.WaitForTwoRows();
    const KnownCamera* rows[2] = {cameraOfRow(first), cameraOfRow(last)};
    ASSERT_NE(rows[0], nullptr) << "row 1 shows \"" << first << "\"";
    ASSERT_NE(rows[1], nullptr) << "row 2 shows \"" << last << "\"";
    ASSERT_NE(rows[0], rows[1]);

    // The address repair of the UDP camera: the question (look for a free
    // address), its account, the search, the proposed address and the
    // restart wait.
    auto repairDoor = [&] {
        const std::string question = x.WaitForWindow("Calderin", kQuestionSize);
        ASSERT_FALSE(question.empty()) << "no repair question";
        x.Click(question, kQuestionYes);
        const std::string check = x.WaitForWindow("Type administrator password", {360, 150});
        ASSERT_FALSE(check.empty()) << "no password check";
        x.TypeInto(check, kCheckId, doorAccount.id);
        x.TypeInto(check, kCheckPassword, doorAccount.password);
        x.Click(check, kCheckOk);
        const std::string change = x.WaitForWindow("Change IP Address", {403, 308});
        ASSERT_FALSE(change.empty()) << "no address proposal";
        // .1 is the PC itself; .2 is silent.
        std::string proposed;
        testkit::WaitUntil([&] {
            x.Click(change, kChangeAddressBox);
            x.Key("ctrl+a");
            proposed = x.Copied();
            return proposed == pair.addressB();
        });
        EXPECT_EQ(proposed, pair.addressB()) << "the proposed address";
        x.Click(change, kChangeOk);
        ASSERT_TRUE(
            testkit::WaitUntil([&] { return door.address() == newAddress && door.resets() == 1; },
                               3 * testkit::kPatience))
            << "the camera did not take its new address";
        EXPECT_EQ(discovery::FormatIPv4(door.mask()), "255.255.255.0");
        // Restarted, the camera keeps its new address in its block and
        // answers pings.
        door.setConfigBlock(ConfigBlock(door.address(), door.mask(), door.gateway(), doorAccount));
        echo(true);
    };

    // Next on the chosen row: the camera's own account on page 2, its
    // address on page 3.
    bool doorRepaired = false;
    auto readChosenRow = [&](const KnownCamera& camera) {
        SCOPED_TRACE(camera.name);
        x.Click(x.main(), kNext);
        if (camera.name == "Door" && !doorRepaired) {
            repairDoor();
            doorRepaired = true;
            if (HasFatalFailure()) {
                return;
            }
        }
        ASSERT_TRUE(x.WaitForPage(2)) << testkit::ReadText(errors);
        x.TypeInto(x.main(), kAdminIdBox, camera.account.id);
        x.TypeInto(x.main(), kAdminPasswordBox, camera.account.password);
        x.Click(x.main(), kNext);
        ASSERT_TRUE(x.WaitForPage(3)) << "the camera refused its own account";
        EXPECT_EQ(x.BoxText(kIpAddressBox, camera.pageAddress), camera.pageAddress);
    };

    // Row 1 of the first search.
    ASSERT_EQ(cameraOfRow(x.ChooseRow("Home")), rows[0]);
    readChosenRow(*rows[0]);
    if (HasFatalFailure()) {
        return;
    }

    // Back to the camera list (a new search), and the other camera's row.
    x.Click(x.main(), kBack);
    ASSERT_TRUE(x.WaitForPage(2));
    const std::size_t doorSearches = door.Requests().size();
    const std::size_t gateSearches = multicast.Requests().size();
    x.Click(x.main(), kBack);
    ASSERT_TRUE(testkit::WaitUntil([&] {
        return door.Requests().size() > doorSearches && multicast.Requests().size() > gateSearches;
    })) << "no new search";
    // The answers may come in the other order this time.
    x.WaitForTwoRows();
    if (cameraOfRow(x.ChooseRow("End")) != rows[1]) {
        x.ChooseRow("Home");
    }
    ASSERT_EQ(cameraOfRow(x.Copied()), rows[1]) << "no row shows \"" << last << "\"";
    readChosenRow(*rows[1]);
    if (HasFatalFailure()) {
        return;
    }
    EXPECT_TRUE(doorRepaired);

    // The repaired camera answers at its new address.
    EXPECT_EQ(discovery::FormatIPv4(door.address()), pair.addressB());
    const std::optional<discovery::Bytes> probe = Probe(pair.addressB());
    ASSERT_TRUE(probe.has_value()) << "no answer at " << pair.addressB();
    ASSERT_GE(probe->size(), 16u);
    EXPECT_TRUE(std::equal(newAddress.begin(), newAddress.end(), probe->begin() + 12));

    x.Click(x.main(), kExit);
    EXPECT_EQ(wizard.WaitFor(testkit::kPatience), 0) << testkit::ReadText(errors);
}

}  // namespace
}  // namespace pv::wizard::test
