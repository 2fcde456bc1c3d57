/*
 * Runs two real SMTP servers as child processes and reads what they received from files in a
 * temporary folder. For each accepted message the Python script writes the raw data and a summary
 * in hex, which waitForMail() waits for and parses. smtp-sink takes its faults from the command
 * line and writes dumps that are returned as plain text. Each constructor keeps the outcome of the
 * start in started_, which a test should check before it connects.
 */
#include "smtp_server_peers.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

namespace pv::testkit {
namespace {

// The aiosmtpd server: argv port, folder, login, password, "required" or
// "optional". Each accepted message n gives <n>.eml (the data as received)
// and then <n>.txt, a summary of tab-separated lines whose values are hex
// encoded: mailfrom, rcpt, login, header (name, value), part (content type,
// file name, payload), defect.
constexpr const char* kAiosmtpdScript = R"PY(
import email, email.policy, os, signal, sys, threading
from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

port, folder, login, password, mode, host = sys.argv[1:7]

def hexed(value):
    if isinstance(value, str):
        value = value.encode("utf-8", "surrogateescape")
    return (value or b"").hex()

def record_auth(name, ok):
    with open(os.path.join(folder, "auth.log"), "a") as log:
        log.write("%s %s\n" % (name, "ok" if ok else "refused"))

def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == login.encode()
          and auth_data.password == password.encode())
    name = auth_data.login.decode("utf-8", "replace") if isinstance(auth_data, LoginPassword) else "?"
    record_auth(name, ok)
    return AuthResult(success=ok, handled=False, auth_data=auth_data)

class Store:
    def __init__(self):
        self.count = 0
        self.lock = threading.Lock()

    async def handle_DATA(self, server, session, envelope):
        with self.lock:
            self.count += 1
            n = self.count
        base = os.path.join(folder, "%03d" % n)
        raw = envelope.original_content
        with open(base + ".eml", "wb") as f:
            f.write(raw)
        msg = email.message_from_bytes(raw, policy=email.policy.compat32)
        lines = ["mailfrom\t" + hexed(envelope.mail_from)]
        lines += ["rcpt\t" + hexed(r) for r in envelope.rcpt_tos]
        lines.append("login\t" + hexed(session.login_data or b""))
        lines += ["header\t%s\t%s" % (hexed(k), hexed(v)) for k, v in msg.items()]
        lines += ["defect\t" + hexed(str(d)) for d in msg.defects]
        for part in msg.walk():
            if part.is_multipart():
                continue
            lines += ["defect\t" + hexed(str(d)) for d in part.defects]
            lines.append("part\t%s\t%s\t%s" % (hexed(part.get_content_type()),
                         hexed(part.get_filename() or ""), hexed(part.get_payload(decode=True) or b"")))
        with open(base + ".tmp", "w") as f:
            f.write("\n".join(lines) + "\n")
        os.rename(base + ".tmp", base + ".txt")
        return "250 2.0.0 stored as %d" % n

controller = Controller(Store(), hostname=host, port=int(port),
                        authenticator=authenticator, auth_require_tls=False,
                        auth_required=(mode == "required"))
controller.start()
signal.sigwait({signal.SIGTERM, signal.SIGINT})
controller.stop()
)PY";

// Takes two digits at a time: "6869" gives "hi". A single digit left at the end is ignored, and a
// pair that starts with no hex digit makes std::stoi throw.
std::string Unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return out;
}

// An empty field between two tabs is kept, but one after the last tab is not: "login\t" gives one
// field, not two. ParseSummary() has to allow for this.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) {
        fields.push_back(field);
    }
    return fields;
}

// Hex values hold no tab or line end, so the summary can be split on both whatever the mail
// contained. A session without a login gives a line of one field, which matches no branch and
// leaves mail.login empty.
ReceivedMail ParseSummary(const std::string& summary, std::string raw) {
    ReceivedMail mail;
    mail.raw = std::move(raw);
    std::stringstream in(summary);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> f = SplitTabs(line);
        if (f.size() == 2 && f[0] == "mailfrom") {
            mail.mailFrom = Unhex(f[1]);
        } else if (f.size() == 2 && f[0] == "rcpt") {
            mail.recipients.push_back(Unhex(f[1]));
        } else if (f.size() == 2 && f[0] == "login") {
            mail.login = Unhex(f[1]);
        } else if (f.size() == 3 && f[0] == "header") {
            mail.headers.emplace_back(Unhex(f[1]), Unhex(f[2]));
        } else if (f.size() == 2 && f[0] == "defect") {
            mail.defects.push_back(Unhex(f[1]));
        } else if (f.size() >= 3 && f[0] == "part") {
            // A part with an empty payload ends in a tab and so arrives as three fields instead of
            // four; the payload is then set to the empty string.
            mail.parts.push_back({Unhex(f[1]), Unhex(f[2]), f.size() > 3 ? Unhex(f[3]) : ""});
        }
    }
    return mail;
}

}  // namespace

std::string PrivateLoopbackAddress() {
    static std::atomic<int> next{0};
    const int n = static_cast<int>(::getpid()) * 8 + next++;
    return "127.25." + std::to_string(n / 250 % 250 + 1) + "." + std::to_string(n % 250 + 1);
}

// Returns the first match when a header is repeated. The sizes are compared first because
// std::equal() is given no end for `name` and would read past a shorter one.
std::optional<std::string> ReceivedMail::header(const std::string& name) const {
    for (const auto& [key, value] : headers) {
        if (key.size() == name.size() &&
            std::equal(key.begin(), key.end(), name.begin(),
                       [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
            return value;
        }
    }
    return std::nullopt;
}

AiosmtpdPeer::AiosmtpdPeer(Options options) {
    dir_.write("aiosmtpd_peer.py", kAiosmtpdScript);
    const std::string script = (dir_.path() / "aiosmtpd_peer.py").string();
    // The order must match the script's sys.argv[1:7]: port, folder, login, password, mode, host.
    // The port is a parameter because it is not yet known here when a free one is to be used.
    const auto args = [&](int port) {
        return std::vector<std::string>{kPython,
                                        script,
                                        std::to_string(port),
                                        dir_.path().string(),
                                        options.login,
                                        options.password,
                                        options.loginRequired ? "required" : "optional",
                                        host_};
    };
    if (options.host.empty()) {
        started_ = process_.start(args);
    } else {
        // Set before args() is called, because the lambda reads host_ for the script's last
        // argument; otherwise the server would be told to listen on the default address.
        host_ = options.host;
        started_ = process_.startAt(host_, options.port, args(options.port));
    }
}

std::optional<ReceivedMail> AiosmtpdPeer::waitForMail(int n,
                                                      std::chrono::milliseconds bound) const {
    char name[16];
    // The same pattern as in the script, so message 7 is looked for as "007.txt".
    std::snprintf(name, sizeof name, "%03d", n);
    const std::filesystem::path summary = dir_.path() / (std::string(name) + ".txt");
    const auto deadline = std::chrono::steady_clock::now() + bound;
    // The script writes the .eml file first and gives the summary its final name by a rename when
    // it is complete. Once the .txt file exists, both can be read whole. The file is looked for
    // before the clock, so a mail already stored is found even with a bound of zero.
    while (!std::filesystem::exists(summary)) {
        if (std::chrono::steady_clock::now() > deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return ParseSummary(ReadText(summary), ReadText(dir_.path() / (std::string(name) + ".eml")));
}

// The script logs an attempt before it returns the verdict to the server, so an attempt the client
// has an answer to is already in the file.
std::vector<std::string> AiosmtpdPeer::authAttempts() const {
    std::vector<std::string> attempts;
    std::stringstream in(ReadText(dir_.path() / "auth.log"));
    std::string line;
    while (std::getline(in, line)) {
        attempts.push_back(line);
    }
    return attempts;
}

// The empty host selects the branch that starts on a free port of 127.0.0.1.
SmtpSinkPeer::SmtpSinkPeer(std::vector<std::string> faultOptions)
    : SmtpSinkPeer(std::move(faultOptions), "", 0) {}

SmtpSinkPeer::SmtpSinkPeer(std::vector<std::string> faultOptions, const std::string& host,
                           int port) {
    const std::filesystem::path dumps = dir_.path() / "dumps";
    std::filesystem::create_directories(dumps);
    // smtp-sink run by root drops to "nobody", which must write the dumps.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
    std::filesystem::permissions(dumps, std::filesystem::perms::all);
    const auto args = [&](const std::string& address, int p) {
        std::vector<std::string> a{kProgram};
        // Only root can change to another user, so the option is left out for a test run under an
        // ordinary account.
        if (::geteuid() == 0) {
            a.insert(a.end(), {"-u", "nobody"});
        }
        // The fault options go in front of the address, since smtp-sink reads its options before
        // its operands.
        a.insert(a.end(), faultOptions.begin(), faultOptions.end());
        // The percent signs reach smtp-sink as they are; it fills in the time itself when it names
        // a dump.
        a.insert(a.end(),
                 {"-d", (dumps / "%H%M%S.").string(), address + ":" + std::to_string(p), "16"});
        return a;
    };
    if (host.empty()) {
        started_ = process_.start([&](int p) { return args("127.0.0.1", p); });
    } else {
        started_ = process_.startAt(host, port, args(host, port));
    }
}

std::vector<std::string> SmtpSinkPeer::dumps() const {
    std::vector<std::string> texts;
    // A directory is listed in no particular order, so the texts need not follow the order in
    // which the messages came.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "dumps")) {
        texts.push_back(ReadText(entry.path()));
    }
    return texts;
}

}  // namespace pv::testkit
