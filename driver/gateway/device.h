#pragma once
// The payment-gateway protocol client. Every gateway operation is: reset the message (base
// fields first), set its fields, sign it with the point's secret key through libvesk, post it as
// a form field over HTTPS, verify the signed reply with the gateway's public key and read its
// fields. The client also owns the provider catalog, the category tree, the point information
// and the default receipt template, and it switches the signing library on and off.
//
// The one class is split over several files by concern: device.cpp (lifecycle, headers, folders),
// device_messages.cpp (signing, sending, verifying, parsing), device_payments.cpp,
// device_templates.cpp, device_point_info.cpp, device_receipts.cpp, device_catalog.cpp.
#include <vesk.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "driver/catalog/group_item.h"
#include "driver/catalog/params.h"
#include "driver/catalog/request.h"
#include "driver/catalog/service_providers.h"
#include "driver/gateway/download_progress.h"
#include "driver/gateway/field_list.h"
#include "driver/gateway/payment_templates.h"
#include "driver/gateway/point_info.h"
#include "driver/gateway/session_number.h"
#include "driver/http/http_client.h"
#include "driver/signing/crypt_library.h"
#include "platform/text/ansi_text.h"
#include "driver/support/file_status.h"
#include "driver/support/money.h"
#include "driver/support/secret_bytes.h"

namespace halcyra {

// File names of the driver and data folders.
inline constexpr const char* kDataFolderName = "st_halcyra";
inline constexpr const char* kCatalogFileName = "operators.xml";
inline constexpr const char* kGroupFileName = "category.xml";
inline constexpr const char* kTestCatalogFileName = "operators_test.xml";
inline constexpr const char* kDefaultReceiptFileName = "payment.xml";
inline constexpr const char* kSecretKeyFileName = "secret.key";
inline constexpr const char* kPublicKeysFileName = "pubkeys.key";

inline constexpr int32_t kDefaultReceiptLineLength = 42;
// The signed request's buffer, and the most a request may grow to when that is too small.
inline constexpr int kSignBufferSize = 2048;
inline constexpr int kMaxSignedMessageSize = 1 << 20;

class TDevice : public THttpClient {
 public:
  TDevice();
  // The exchange through another transport (tests).
  explicit TDevice(std::unique_ptr<HttpTransport> transport);
  // Switches the client off and wipes the passphrase.
  ~TDevice() override;

  // ---- Messages (device.cpp, device_messages.cpp) ----

  // The HTTP request's headers, then User-Agent, the form Content-Type and the verb POST.
  void PrepareHeaders() override;
  // The HTTP request's Clear, no current provider, the message reset to its base fields
  // (SD, AP, OP, DATE, a new SESSION, ACCEPT_KEYS) and an empty reply.
  void Clear() override;

  // Tests: the clock of DATE and the seed of SESSION. With both fixed, and PKCS#1 v1.5 signatures
  // deterministic, a request's bytes are the same in every run.
  void SetClock(std::function<std::time_t()> clock) { FClock = std::move(clock); }
  void SetSessionSeed(uint32_t seed) { FSessions = TSessionGenerator(seed); }

  void SetMsgField(std::string_view name, std::string_view value) { FMsgFields.Set(name, value); }
  std::string GetMsgField(std::string_view name) const { return FMsgFields.Get(name); }
  void SetReplyField(std::string_view name, std::string_view value) { FReplyFields.Set(name, value); }
  std::string GetReplyField(std::string_view name) const { return FReplyFields.Get(name); }
  const TFieldList& MsgFields() const { return FMsgFields; }
  const TFieldList& ReplyFields() const { return FReplyFields; }

  // Signs the message, posts it to `url`, parses and verifies the reply and, with
  // `checkError`, reads its ERROR. False with LastResultDescription on any failure.
  bool SendMessage(const std::string& url, bool checkError);
  // The signed document of `message`, form-encoded, in `signedText`.
  bool SignMessage(const AnsiText& message, std::string& signedText);
  bool VerifyReply(const AnsiText& reply);
  // The reply's lines between "BEGIN" and the last "END" become the reply fields. Raises
  // GatewayError "List index out of bounds (0)" without "BEGIN", "(-1)" without "END" after it.
  void ParseReply(const std::string& reply);
  // LastResultDescription := the decoded ERRMSG, or the text of ERROR; true when ERROR is 0.
  bool CheckReplyError();

  bool OpenSecretKey(CryptKeyHandle& key);
  bool OpenPublicKey(CryptKeyHandle& key);
  // Closes a key; the kept secret key only lets go of the caller's copy.
  void CloseKey(CryptKeyHandle& key);
  // Both key files in the data folder; "Не найдены ключи" otherwise.
  bool KeyFilesExist();

  // ---- Lifecycle (device.cpp) ----

  // Loads libvesk from the driver folder, checks the settings, asks for the point information
  // and loads the default receipt template.
  bool Enable();
  // Unloads libvesk and wipes the passphrase; set it again before the next Enable.
  void Disable();
  // "Устройство не включено" when switched off.
  bool CheckEnabled();
  bool Enabled() const { return FEnabled; }

  // ---- Payments (device_payments.cpp) ----

  bool CheckPayment(const std::string& ProviderId, TMoney Sum, TMoney SumAll, const TParamsArray& Params,
                    std::string& Session);
  bool Payment(const std::string& ProviderId, TMoney Sum, TMoney SumAll, const TParamsArray& Params,
               const std::string& Session, std::string& TransactId);
  // Status := RESULT of the reply, -1 until a reply gives a number.
  bool GetTransactionStatus(const std::string& ProviderId, const std::string& Session, int32_t& Status);
  bool SendProviderRequest(TSvcMethod kind, const std::string& ProviderId, const std::string& Session,
                           const TParamsArray& Params, TMoney Sum, TMoney SumAll);
  // One message field per request property, its template's {key} placeholders filled from Params.
  void FillRequestProperties(const TParamsArray& RequestParams, const TParamsArray& Params);

  // ---- Templates (device_templates.cpp) ----

  bool AddTemplate(const std::string& APhone, const std::string& AProviderId, const std::string& AName,
                   const TParamsArray& AFields, std::string& ATemplateID);
  bool DeleteTemplate(const std::string& APhone, const std::string& ATemplateID);
  bool GetTemplates(const std::string& APhone, TTemplatesArray& ATemplateArray);

  // ---- Point information and receipts (device_point_info.cpp, device_receipts.cpp) ----

  // Asks the gateway and replaces PointInfo on success.
  bool RequestPointInfo();
  // CheckEnabled, RequestPointInfo; the name and address held afterwards, also after a failure.
  bool GetPointInfo(std::string& AName, std::string& AAddress);
  // The receipt of the last exchange, from the current provider's template or the default.
  std::string GetReceiptText();
  // Never fails: a failure becomes the receipt text.
  std::string BuildReceipt(const std::string& templateFileName);
  std::string ExpandReceiptLine(std::string_view line);
  std::string ReceiptVariable(const std::string& name);

  // ---- Catalog (device_catalog.cpp) ----

  // Downloads when asked to or when there is no catalog file, then loads the catalog and the
  // category tree; a fresh download is narrowed to the providers the point may serve.
  bool LoadProviders(bool AUpdate, IDownloadProgress* progress);
  bool DownloadCatalog(IDownloadProgress* progress);
  bool FilterProviders();

  // ---- Settings and state ----

  const std::string& OperatorCode() const { return FOperatorCode; }
  void SetOperatorCode(std::string code) { FOperatorCode = std::move(code); }
  const std::string& SubDealerCode() const { return FSubDealerCode; }
  void SetSubDealerCode(std::string code) { FSubDealerCode = std::move(code); }
  const std::string& AccessPointCode() const { return FAccessPointCode; }
  void SetAccessPointCode(std::string code) { FAccessPointCode = std::move(code); }
  // The passphrase of the secret key file, or the token PIN: 8-bit (CP1251) bytes, handed to
  // libvesk as they are.
  void SetSecretKeyPassphrase(SecretBytes cp1251);
  bool HasSecretKeyPassphrase() const { return !FSecretKeyPassphrase.empty(); }
  const SecretBytes& SecretKeyPassphrase() const { return FSecretKeyPassphrase; }
  uint32_t OpenKeySerial() const { return FOpenKeySerial; }
  void SetOpenKeySerial(uint32_t serial) { FOpenKeySerial = serial; }
  uint32_t SecretKeySerial() const { return FSecretKeySerial; }
  void SetSecretKeySerial(uint32_t serial) { FSecretKeySerial = serial; }
  bool UseEToken() const { return FUseEToken; }
  void SetUseEToken(bool use) { FUseEToken = use; }
  int32_t RecLineLength() const { return FRecLineLength; }
  void SetRecLineLength(int32_t length) { FRecLineLength = length; }
  bool TestMode() const { return FTestMode; }
  void SetTestMode(bool test) { FTestMode = test; }

  const std::string& LastResultDescription() const { return FLastResultDescription; }
  void SetLastResultDescription(std::string text) { FLastResultDescription = std::move(text); }
  TServiceProviders& ServiceProviders() { return FServiceProviders; }
  const TServiceProviders& ServiceProviders() const { return FServiceProviders; }
  const TGroupItem& ProvidersGroups() const { return FProvidersGroups; }
  const TPointInfo& PointInfo() const { return FPointInfo; }
  const TServiceProvider* CurrentProvider() const { return FCurrentProvider; }
  const pugi::xml_document& DefReceiptTemplate() const { return FDefReceiptTemplate; }
  bool CryptLibraryLoaded() const { return FLibveskHandle.IsLoaded(); }

  // ---- Folders ----

  // The folder of the driver's own module file, with a trailing "/": libvesk.so, payment.xml and
  // operators_test.xml live there.
  const std::string& DriverFolder() const { return FDriverFolder; }
  // Another driver folder (tests, or a host that keeps the resources elsewhere).
  void SetDriverFolder(std::string folder);
  // The common application-data folder + "st_halcyra/", created and opened to all users.
  static std::string DataFolder();
  static std::string DataFile(const char* name) { return DataFolder() + name; }

  // As the module is unloaded with no client left: frees what the process keeps for later
  // exchanges (the resumable TLS sessions).
  static void ReleaseProcessCaches();

 private:
  void Initialise();
  // Enable's own switch-off: unloads the library, keeps the passphrase.
  void SwitchOff();
  // The key files opened once and kept while each stays the same file (and the secret key the
  // same passphrase, the public key the same serial): opening the secret key completes the
  // private key, which costs as much as a signature, and every reply needs the public key.
  bool OpenKeptSecretKey(CryptKeyHandle& key);
  bool OpenKeptPublicKey(CryptKeyHandle& key);
  void ForgetSecretKey();
  void ForgetKeys();
  void WipePassphrase();
  // Runs `operation` with failures caught into LastResultDescription; false on failure.
  template <typename Operation>
  bool Guarded(Operation&& operation);
  // False with a text naming `name` when `value` holds a control character: a line break would
  // add fields of its own to the signed message.
  bool AcceptInputValue(std::string_view name, std::string_view value);
  // Every key and value of a host's list, each named by its key.
  bool AcceptInputParams(const TParamsArray& params);
  // AcceptInputParams, and no ":" or "|" in a key or value of the fields text.
  bool AcceptTemplateFields(const TParamsArray& AFields);
  // Raises FieldMaskError for a template field the provider's mask of that field refuses.
  void CheckTemplateMasks(const std::string& AProviderId, const TParamsArray& AFields) const;
  // The last check before signing, whatever path a value came by: every message line is text.
  bool MessageIsText();
  std::string NewDate() const;
  const std::string& UserAgentVersion() const;
  bool SignInto(const AnsiText& message, CryptKeyHandle& key, int size, AnsiText& document);
  void LoadDefaultReceiptTemplate();
  bool LoadReceiptTemplate(const std::string& name, pugi::xml_document& document);

  std::string FOperatorCode;
  std::string FSubDealerCode;
  std::string FAccessPointCode;
  std::string FLastResultDescription;
  CryptLibraryHandle FLibveskHandle;
  SecretBytes FSecretKeyPassphrase;  // wiped on Disable and destruction
  TFieldList FMsgFields;
  TFieldList FReplyFields;
  uint32_t FOpenKeySerial = 0;
  TServiceProviders FServiceProviders;
  TGroupItem FProvidersGroups;
  TPointInfo FPointInfo;
  pugi::xml_document FDefReceiptTemplate;
  bool FUseEToken = false;
  uint32_t FSecretKeySerial = 0;
  bool FEnabled = false;
  bool FCryptUser = false;                             // counted among the signing library's users
  const TServiceProvider* FCurrentProvider = nullptr;  // into FServiceProviders, not owned
  int32_t FRecLineLength = kDefaultReceiptLineLength;
  bool FTestMode = false;

  TSessionGenerator FSessions;
  std::function<std::time_t()> FClock;  // empty: the system's clock
  AnsiText signed_body_;                // the text the last verified reply signs
  // A kept key and what its file was when it was read; closed before the library goes.
  struct KeyFileStamp {
    std::string path;
    FileIdentity identity;
    uint32_t serial = 0;
    bool operator==(const KeyFileStamp& other) const;
  };
  struct KeptKey {
    CryptKeyHandle handle{};
    KeyFileStamp file;
  };
  // Opens the data folder's file `name` through `open` unless `kept` holds it already as it is.
  template <typename Open>
  bool OpenKeptKey(KeptKey& kept, const char* name, uint32_t serial, Open&& open, CryptKeyHandle& key);
  void ForgetKey(KeptKey& kept);
  KeptKey kept_secret_key_;
  KeptKey kept_public_key_;
  std::string FDriverFolder;
};

// The shortest decimal text of a ten-thousandths amount: "." as separator, no trailing zeros, no
// point for whole amounts (1000000 → "100", 1005000 → "100.5", 125 → "0.0125").
std::string AmountText(TMoney amount);

// A request property's value template with every {key} replaced by the first parameter of that
// key (nothing when none); an unclosed placeholder at the end is dropped.
std::string ExpandRequestProperty(std::string_view pattern, const TParamsArray& params);

// True when the access string allows number n (from 1): its n-th character is "1".
bool AccessAllowed(std::string_view accessString, int32_t n);

}  // namespace halcyra
