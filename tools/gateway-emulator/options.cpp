/*
 * Turns the argument list into checked emulator options in two passes. The first pass only splits
 * arguments into names and values, collecting faults apart because they may repeat; the second
 * reads the collected values by name, converts them and enforces which options belong together.
 * Since combinations are judged after everything is collected, the order of options on the command
 * line does not matter to them. A broken rule raises UsageError with a text meant for the user,
 * and options that were not given mostly leave the defaults of EmulatorOptions untouched.
 */
#include "tools/gateway-emulator/options.h"

#include <string.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <map>

#include "platform/text/ansi_text.h"
#include "tools/gateway-emulator/catalog.h"

namespace halcyra::emulator {
namespace {

// Options that take a value; --fault may repeat.
const std::map<std::string, std::string>& ValueOptions() {
  // Only the keys matter: parsing asks whether a name is present and never reads the mapped
  // strings. A new option that takes a value must be entered here, or it is refused as unknown
  // before any code below sees it. The switches without a value are handled before this lookup and
  // so do not appear.
  static const std::map<std::string, std::string> options = {{"sd", ""},
                                                             {"ap", ""},
                                                             {"op", ""},
                                                             {"point-public-key", ""},
                                                             {"point-key-serial", ""},
                                                             {"gateway-secret-key", ""},
                                                             {"gateway-public-key", ""},
                                                             {"passphrase-env", ""},
                                                             {"passphrase-fd", ""},
                                                             {"gateway-key-serial", ""},
                                                             {"key-bits", ""},
                                                             {"hash", ""},
                                                             {"host", ""},
                                                             {"https-port", ""},
                                                             {"http-port", ""},
                                                             {"certificate", ""},
                                                             {"certificate-key", ""},
                                                             {"catalog-dir", ""},
                                                             {"catalog-origin", ""},
                                                             {"point-info", ""},
                                                             {"settle-seconds", ""},
                                                             {"state-dir", ""},
                                                             {"ready-file", ""},
                                                             {"log", ""},
                                                             {"fault", ""}};
  return options;
}

// Converts the whole text or throws, naming the option and its bounds, both of which are allowed
// values. Callers choose bounds that fit the type they cast the result to, so those casts lose
// nothing.
long Number(const std::string& text, const std::string& option, long min, long max) {
  long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end pointer must be compared
  // too: "80x" yields 80 but stops before the x and is refused. Empty text and a number too large
  // for long set the error code; a leading space or plus sign is not accepted either.
  if (error != std::errc() || end != text.data() + text.size() || value < min || value > max) {
    throw UsageError("--" + option + " takes a number from " + std::to_string(min) + " to " + std::to_string(max));
  }
  return value;
}

// One line from a descriptor, without its line end.
std::string ReadLineFrom(int fd) {
  // Reading one byte at a time leaves whatever follows the line unread in the descriptor. End of
  // input or a read error ends the line as well, so the result can be empty. With "abc\r\n" the
  // loop stops at the newline and the carriage return is then removed, giving "abc".
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args, const std::string& default_catalog_dir) {
  CommandLine result;
  // Each option other than --fault has at most one entry here; faults keep their command-line
  // order in the vector.
  std::map<std::string, std::string> values;
  std::vector<std::string> faults;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // Returns at once, so help and version work without the required options. Arguments before
    // them have already been checked, though: an unknown option placed earlier still throws. After
    // an option waiting for its value, "--help" is taken as that value and never gets here.
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      (arg == "--version" ? result.version : result.help) = true;
      return result;
    }
    if (arg == "--print-env") {
      result.print_env = true;
      continue;
    }
    if (!arg.starts_with("--")) throw UsageError("unexpected argument '" + arg + "'");
    arg.erase(0, 2);
    std::string value;
    // Only the first equals sign separates name from value, so "--fault=NAME=VALUE" becomes the
    // option "fault" with the value "NAME=VALUE".
    const size_t equals = arg.find('=');
    if (equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
    }
    // The name is looked up after "=value" has been cut off, so both spellings of an option meet
    // the same check.
    if (!ValueOptions().contains(arg)) throw UsageError("unknown option --" + arg);
    if (equals == std::string::npos) {
      if (i + 1 == args.size()) throw UsageError("--" + arg + " needs a value");
      // The next argument is taken whatever it looks like, which lets "--log -" work; it also
      // means that "--ap --op" makes "--op" the value of ap. Advancing i keeps the value from
      // being parsed as an option of its own.
      value = args[++i];
    }
    if (arg == "fault") {
      // emplace leaves an existing entry alone and reports false, which is how a repeated option
      // is noticed.
      faults.push_back(value);
    } else if (!values.emplace(arg, value).second) {
      throw UsageError("--" + arg + " given twice");
    }
  }
  // An absent option reads as an empty string, the same as one given with an empty value. Where
  // that difference matters, the code below asks values.contains instead.
  auto get = [&](const std::string& name) { return values.contains(name) ? values[name] : std::string(); };

  EmulatorOptions& o = result.options;
  o.codes = {get("sd"), get("ap"), get("op")};
  // An empty code is refused just like a missing one.
  if (o.codes.sd.empty() || o.codes.ap.empty() || o.codes.op.empty()) {
    throw UsageError("--sd, --ap and --op name the point's codes the gateway expects");
  }
  o.signing.point_public_file = get("point-public-key");
  if (o.signing.point_public_file.empty()) throw UsageError("--point-public-key names the point's public key file");
  if (values.contains("point-key-serial")) {
    // The upper bound is the largest uint32_t, so the cast keeps the value. Zero is allowed here,
    // unlike for the serial of a generated key.
    o.signing.point_serial = static_cast<uint32_t>(Number(get("point-key-serial"), "point-key-serial", 0, 4294967295L));
  }
  o.signing.own_secret_file = get("gateway-secret-key");
  o.gateway_public_key_file = get("gateway-public-key");
  // The secret key file decides between two modes: a key loaded from disk, which needs a
  // passphrase source, or a key pair generated at start-up, which may have its serial and size
  // chosen. Options of the other mode are refused rather than ignored. An empty file name counts
  // as not given.
  if (!o.signing.own_secret_file.empty()) {
    if (values.contains("gateway-key-serial") || values.contains("key-bits")) {
      throw UsageError("--gateway-key-serial and --key-bits are for a generated key, not --gateway-secret-key");
    }
    std::string passphrase;
    // The two sides are equal when both sources are given and when neither is, so this one
    // comparison demands exactly one of them.
    if (values.contains("passphrase-env") == values.contains("passphrase-fd")) {
      throw UsageError("--gateway-secret-key needs --passphrase-env NAME or --passphrase-fd N");
    }
    if (values.contains("passphrase-env")) {
      const char* text = std::getenv(get("passphrase-env").c_str());
      // Only an unset variable is refused; one that is set but empty gives an empty passphrase.
      if (!text) throw UsageError("the variable " + get("passphrase-env") + " is not set");
      passphrase = text;
    } else {
      passphrase = ReadLineFrom(static_cast<int>(Number(get("passphrase-fd"), "passphrase-fd", 0, 1 << 20)));
    }
    // The passphrase is stored in the ANSI bytes that ToAnsi yields, not as it was typed. The
    // conversion has to come before the wipe on the next line, which overwrites this local buffer;
    // explicit_bzero is used because a compiler may drop an ordinary memset on memory that is not
    // read again.
    o.signing.own_passphrase = ToAnsi(passphrase).bytes();
    explicit_bzero(passphrase.data(), passphrase.size());
  } else {
    // These options have no meaning without a secret key file, and refusing them exposes a
    // forgotten --gateway-secret-key instead of quietly generating a key.
    if (values.contains("passphrase-env") || values.contains("passphrase-fd") ||
        values.contains("gateway-public-key")) {
      throw UsageError("the passphrase and --gateway-public-key go with --gateway-secret-key");
    }
    if (values.contains("gateway-key-serial")) {
      o.signing.own_serial =
          static_cast<uint32_t>(Number(get("gateway-key-serial"), "gateway-key-serial", 1, 99999999));
    }
    if (values.contains("key-bits"))
      o.signing.own_bits = static_cast<int>(Number(get("key-bits"), "key-bits", 512, 2048));
  }
  // Without the option the hash keeps its default from the signing options. The names are compared
  // exactly, so "MD5" is refused.
  if (values.contains("hash")) {
    if (get("hash") == "md5")
      o.signing.hash = CRYPT_HASH_MD5;
    else if (get("hash") == "sha256")
      o.signing.hash = CRYPT_HASH_SHA256;
    else
      throw UsageError("--hash takes md5 or sha256");
  }
  if (values.contains("host")) {
    o.host = get("host");
    // Exact comparison: no other spelling of the loopback address is accepted.
    if (o.host != "127.0.0.1" && o.host != "localhost") throw UsageError("--host takes 127.0.0.1 or localhost");
  }
  if (values.contains("https-port")) o.https_port = static_cast<int>(Number(get("https-port"), "https-port", 0, 65535));
  if (values.contains("http-port")) o.http_port = static_cast<int>(Number(get("http-port"), "http-port", 0, 65535));
  o.certificate_file = get("certificate");
  o.certificate_key_file = get("certificate-key");
  // True when just one of the two is empty, so a certificate without its key, or a key without its
  // certificate, is refused.
  if (o.certificate_file.empty() != o.certificate_key_file.empty()) {
    throw UsageError("--certificate and --certificate-key go together");
  }
  // Presence decides here, not emptiness: "--catalog-dir=" yields an empty folder name, not the
  // default. The same holds for the catalog origin below.
  o.catalog_dir = values.contains("catalog-dir") ? get("catalog-dir") : default_catalog_dir;
  o.file_origin = values.contains("catalog-origin") ? get("catalog-origin") : kDefaultFileOrigin;
  o.point_info_file = get("point-info");
  if (values.contains("settle-seconds")) {
    // The upper bound is one day in seconds.
    o.settle_seconds = static_cast<int>(Number(get("settle-seconds"), "settle-seconds", 0, 86400));
  }
  // These stay empty when not given; no default is filled in at this point.
  o.state_dir = get("state-dir");
  o.ready_file = get("ready-file");
  o.log_file = get("log");
  for (const auto& fault_text : faults) {
    std::string reason;
    auto fault = ParseFault(fault_text, reason);
    // ParseFault returns nothing for a bad text and the message then carries its reason. Faults
    // are parsed last, so an error in another option is reported first.
    if (!fault) throw UsageError("--fault " + fault_text + ": " + reason);
    o.faults.push_back(std::move(*fault));
  }
  return result;
}

// Joins two literals around FaultHelp, so the list of faults comes from the code that defines it.
// The raw strings need the "help" delimiter because the text itself contains a closing parenthesis
// followed by a quote, in the eval example, which would end an undelimited raw string. Defaults
// and ranges quoted in the text are written by hand and must be changed together with the parser.
std::string HelpText() {
  return R"help(Usage: gateway-emulator --sd CODE --ap CODE --op CODE --point-public-key FILE [options]

A local Halcyra payment gateway on 127.0.0.1 for trying the driver without gateway access.
The HTTPS side answers the provider requests of the catalog (check, payment, status), the
payment-template service and the point-information service; the plain-HTTP side is the catalog
host and the control interface. Every reply is signed with the gateway's key through libvesk;
every request must be signed with the point's key and pass the checks of a strict gateway.

Point and keys:
  --sd CODE, --ap CODE, --op CODE
                        the sub-dealer, access-point and operator codes the point must send
                        (a wrong one is answered with ERROR 2, 3 or 4)
  --point-public-key FILE
                        public key file holding the point's key; requests are verified with it
  --point-key-serial N  serial of the point's key in that file (default 0: the first key)
  --gateway-secret-key FILE
                        the gateway's own secret key file; its passphrase comes from
                        --passphrase-env NAME or --passphrase-fd N (one line), never from argv
  --gateway-public-key FILE
                        the public half of that key, only to be named in the ready file
  Without --gateway-secret-key a key pair is generated at start-up and its public key written
  to gateway-public.key in the state folder; the driver's pubkeys.key must hold it:
  --gateway-key-serial N  serial of the generated key (default 900001); ACCEPT_KEYS must name it
  --key-bits N          size of the generated key, 512 to 2048 (default 1024)
  --hash md5|sha256     digest of the reply signatures (default: the library's)

Network:
  --host 127.0.0.1|localhost
                        the name the addresses handed out use (default 127.0.0.1); it listens
                        on 127.0.0.1 either way, and its certificate names both
  --https-port N        gateway port (default 0: a free port)
  --http-port N         catalog and control port (default 0: a free port)
  --certificate FILE --certificate-key FILE
                        PEM certificate and unencrypted key for HTTPS; by default a self-signed
                        certificate for 127.0.0.1 is made and written to certificate.pem in the
                        state folder. Clients trust it through HALCYRA_CA_BUNDLE.

Catalog and data:
  --catalog-dir DIR     folder with ru_operators.xml, ru_category.xml and point_info.xml
                        (default: the sample catalog: sample/ beside the program, or
                        share/halcyra/sample/ of the installation it belongs to)
  --catalog-origin URL  origin the catalog's request addresses are written with (default
                        https://halcyra-gateway.invalid); it is replaced by the emulator's own
                        https://HOST:PORT (see --host) when the catalog is served
  --point-info FILE     the point-information document (default point_info.xml of the catalog)
  --settle-seconds N    a payment is reported in progress (RESULT 3) for N seconds, then carried
                        out (RESULT 7); default 0

Files:
  --state-dir DIR       where the certificate, generated key, log and ready file go (default: a
                        new folder /tmp/gateway-emulator.XXXXXX)
  --ready-file FILE     written once both ports listen (default ready.json in the state folder)
  --log FILE            JSON-lines request log (default requests.jsonl in the state folder;
                        "-" for standard output)
  A state folder made for the run is removed when the emulator stops.

Running in the background:
  --print-env           start in the background and, once ready, print "export NAME=value"
                        lines for a shell: the HALCYRA_ variables that point the driver here,
                        and GATEWAY_EMULATOR_PID, GATEWAY_EMULATOR_CONTROL (the control URL),
                        GATEWAY_EMULATOR_STATE_DIR, GATEWAY_EMULATOR_PUBLIC_KEY (the gateway's
                        public key file) and GATEWAY_EMULATOR_KEY_SERIAL:
                          eval "$(gateway-emulator --print-env --sd ... )"
                          curl -d '' "$GATEWAY_EMULATOR_CONTROL/stop"

Faults:
  --fault NAME[@SCOPE][*COUNT][=VALUE]
                        commit a fault from the start (repeatable); COUNT limits it to that many
                        requests, otherwise it lasts until cleared:
)help" + FaultHelp() +
         R"help(
Served paths:
  HTTPS  the request addresses of the catalog (POST), e.g. /cgi-bin/pay/101/check.cgi
         /cgi-bin/halcychange/index.cgi, /cgi-bin/halcychange/index_ru_demo.cgi   templates
         /cgi-bin/get_point_info/get_point_info.cgi/pi (production),
         /cgi-bin/get_point_info/get_point_info.cgi (test mode)                  point information
  HTTP   /xml_cfg/ru_operators.xml, /xml_cfg/ru_category.xml                     catalog files
         GET  /control             state: ready information, faults in force
         POST /control/fault       body: one fault in the --fault form
         POST /control/clear       clear every fault
         GET  /control/sessions    payment sessions; GET /control/templates: templates by phone
         PUT  /control/point-info  body: a new point-information document
         POST /control/stop        stop the emulator

Ready file (JSON): pid, https_port, http_port, gateway_origin, catalog_host, control_url,
certificate, gateway_key_serial, gateway_public_key, point_key_serial, state_dir, request_log,
and "environment": the HALCYRA_CA_BUNDLE, HALCYRA_POINT_INFO_HOST, HALCYRA_TEMPLATE_HOST,
HALCYRA_DEMO_HOST and HALCYRA_CATALOG_HOST values that point the driver here.

Request checks (gateway ERROR codes): form or field order wrong 10, signature 6, SD 2, AP 3,
OP 4, SESSION not ten digits 5, DATE not DD.MM.YYYY HH:NN:SS 10, ACCEPT_KEYS not the gateway
key 10, AMOUNT 7, AMOUNT_ALL 85, phone 8, account 9, an all-zero number 23, provider not in the
point's access string 45; sessions: check of a known session 1, payment in an unknown session
11, with another amount 18, another phone 17, another account 19, for another provider 37,
twice 36; templates: unknown provider 164, unknown template 51.

The control interface is unauthenticated: whoever can reach it can inject faults and stop the
emulator. Both ports listen on 127.0.0.1 only, so only this machine's users can.

Stops on SIGINT, SIGTERM or POST /control/stop. Exit status 0, 1 when it cannot start, 2 for a
wrong command line. --version prints the version, the build and libvesk's arithmetic kernel.
)help";
}

}  // namespace halcyra::emulator
