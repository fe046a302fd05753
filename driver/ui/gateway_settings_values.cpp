#include "driver/ui/gateway_settings_values.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "driver/device/base_device.h"
#include "driver/gateway/device.h"
#include "driver/support/ansi_text.h"
#include "driver/terminal/driver_setting_ids.h"
#include "driver/terminal/simple_crypt.h"

namespace halcyra::ui {
namespace {

void Wipe(std::string& text) {
  explicit_bzero(text.data(), text.size());
  text.clear();
}

// The secret key is the point's identity: its copy is for the driver's own account only. The
// public keys are no secret, but nobody else needs to write them either.
constexpr mode_t kSecretKeyMode = 0600;
constexpr mode_t kPublicKeysMode = 0644;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

// 0 or the errno of the failed step. The target keeps its earlier content on failure.
int CopyKeyFile(const std::string& source, const std::string& target, mode_t mode) {
  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return errno;
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return EINVAL;

  // mkostemp creates a new name exclusively (never through a link) and owner-only.
  std::string temporary = target + ".XXXXXX";
  Descriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
  if (out.get() < 0) return errno;
  char buffer[4096];
  int error = 0;
  while (error == 0) {
    const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = errno;
    } else if (got == 0) {
      break;
    } else if (!WriteAll(out.get(), buffer, static_cast<size_t>(got))) {
      error = errno;
    }
  }
  explicit_bzero(buffer, sizeof buffer);
  // The mode replaces any wider access a default access list of the folder granted.
  if (error == 0 && ::fchmod(out.get(), mode) != 0) error = errno;
  if (error == 0 && ::fsync(out.get()) != 0) error = errno;
  if (error == 0 && ::close(out.release()) != 0) error = errno;
  // rename replaces a link at the name itself, never what it points to.
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

TGatewayPageValues::~TGatewayPageValues() { Wipe(SecretKeyPassphrase); }

std::string ScramblePassphrase(const std::string& Utf8) {
  AnsiText ansi = ToAnsi(Utf8);
  std::string bytes = ansi.bytes();
  std::string scrambled = Scramble(bytes, true);
  Wipe(bytes);
  explicit_bzero(const_cast<char*>(ansi.bytes().data()), ansi.size());
  return scrambled;
}

std::string UnscramblePassphrase(std::string_view Stored) {
  // The edit control takes text: the one plain copy is the page's, wiped with the page.
  return FromAnsiBytes(Unscramble(Stored, true).view());
}

void ReadGatewayPageValues(const TBaseDevice& Device, TGatewayPageValues& Values) {
  Values.AccessPointCode = Device.GetSettingValueStr(kSettingAccessPointCode);
  Values.SubDealerCode = Device.GetSettingValueStr(kSettingSubDealerCode);
  Values.OperatorCode = Device.GetSettingValueStr(kSettingOperatorCode);
  const SecretBytes stored = Device.GetSettingSecret(kSettingSecretKeyPassphrase);
  Wipe(Values.SecretKeyPassphrase);
  Values.SecretKeyPassphrase = UnscramblePassphrase(stored.view());
  Values.SecretKeySerial = Device.GetSettingValueStr(kSettingSecretKeySerial);
  Values.OpenKeySerial = Device.GetSettingValueStr(kSettingOpenKeySerial);
  Values.UseEToken = Device.GetSettingValueBool(kSettingUseEToken);
}

void WriteGatewayPageValues(TBaseDevice& Device, const TGatewayPageValues& Values) {
  using automation::Variant;
  Device.SetSettingValue(kSettingAccessPointCode, Variant(Values.AccessPointCode));
  Device.SetSettingValue(kSettingSubDealerCode, Variant(Values.SubDealerCode));
  Device.SetSettingValue(kSettingOperatorCode, Variant(Values.OperatorCode));
  std::string scrambled = ScramblePassphrase(Values.SecretKeyPassphrase);
  Device.SetSettingText(kSettingSecretKeyPassphrase, scrambled);
  Wipe(scrambled);
  // The device reads the serials as numbers: an emptied edit means no serial, 0.
  const auto serial = [](const std::string& text) { return Variant(text.empty() ? std::string("0") : text); };
  Device.SetSettingValue(kSettingSecretKeySerial, serial(Values.SecretKeySerial));
  Device.SetSettingValue(kSettingOpenKeySerial, serial(Values.OpenKeySerial));
  Device.SetSettingValue(kSettingUseEToken, Variant(Values.UseEToken));
}

TKeyImportResult ImportKeyFiles(const std::string& SourceFolder, const std::string& DataFolder) {
  std::string source = SourceFolder;
  if (!source.empty() && source.back() != '/') source += '/';
  std::string target = DataFolder;
  if (!target.empty() && target.back() != '/') target += '/';
  const struct {
    const char* name;
    mode_t mode;
  } files[] = {{kSecretKeyFileName, kSecretKeyMode}, {kPublicKeysFileName, kPublicKeysMode}};
  for (const auto& file : files) {
    if (const int error = CopyKeyFile(source + file.name, target + file.name, file.mode); error != 0) {
      return {false, std::system_category().message(error)};
    }
  }
  return {};
}

}  // namespace halcyra::ui
