/* libvesk: signing library with a flat C interface.
 *
 * Every entry point returns an int: a negative value is one of the CRYPT_ERR_ codes below,
 * 0 or a positive value is success (calls that produce text return the characters written,
 * without the terminating zero that follows them). No entry point lets an error escape.
 *
 * Texts (documents, names, paths, passphrases) are 8-bit bytes in the Windows Cyrillic code
 * page; the library passes them through unchanged. A length argument below 0 means the text is
 * zero-terminated. Output buffers belong to the caller and come with their size.
 *
 * The library takes no locks: callers that use it from several threads serialise the calls.
 *
 * Calling convention: every export is cdecl, on 32-bit Windows as well (the caller removes the
 * arguments from the stack). A host that declares them stdcall, as Windows APIs are, corrupts
 * its stack on every call; declare them cdecl (Delphi: "cdecl", VB6 cannot call them directly).
 */
#ifndef VESK_H
#define VESK_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define VESK_API /* libvesk.dll's exports are listed in its .def file */
#elif defined(__GNUC__)
#define VESK_API __attribute__((visibility("default")))
#else
#define VESK_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Error codes ---------------------------------------------------------------------- */

#define CRYPT_OK 0
#define CRYPT_ERR_ARGS (-1)              /* required pointer null; output too small for hex */
#define CRYPT_ERR_MEMORY (-2)            /* no memory; a checked output does not fit */
#define CRYPT_ERR_FORMAT (-3)            /* envelope, hex text or signature marker malformed */
#define CRYPT_ERR_TRUNCATED (-4)         /* a packet ends before its fields do */
#define CRYPT_ERR_STRUCTURE (-5)         /* invalid packet header or packet length */
#define CRYPT_ERR_ALGORITHM (-6)         /* unknown hash, cipher, key algorithm, block format */
#define CRYPT_ERR_LENGTH (-7)            /* number or key size out of range; buffer too short */
#define CRYPT_ERR_PASSPHRASE (-8)        /* wrong or missing passphrase; token login refused */
#define CRYPT_ERR_DOC_TYPE (-9)          /* envelope type is not the one the call expects */
#define CRYPT_ERR_DECODE (-10)           /* radix-64 block cannot be decoded */
#define CRYPT_ERR_ENCODE (-11)           /* radix-64 block cannot be produced */
#define CRYPT_ERR_ENGINE_TYPE (-12)      /* engine number outside 0..6 */
#define CRYPT_ERR_ENGINE_NOT_READY (-13) /* empty row; token module not loaded; no session */
#define CRYPT_ERR_UNSUPPORTED (-14)      /* engine lacks the operation or control code */
#define CRYPT_ERR_FILE_NOT_FOUND (-15)   /* file cannot be opened; token data object missing */
#define CRYPT_ERR_FILE_READ (-16)        /* file yields no bytes; token key object unreadable */
#define CRYPT_ERR_KEY_UNUSABLE (-17)     /* wrong handle kind, no or inconsistent material */
#define CRYPT_ERR_SIGN (-18)             /* the engine could not sign */
#define CRYPT_ERR_KEY_NOT_FOUND (-19)    /* no public key with that serial in the key data */
#define CRYPT_ERR_BAD_SIGNATURE (-20)    /* signature does not match; certification absent */
#define CRYPT_ERR_FILE_CREATE (-21)      /* output file cannot be opened; token object create */
#define CRYPT_ERR_FILE_WRITE (-22)       /* nothing written; token object change or delete */
#define CRYPT_ERR_KEY_CARD (-23)         /* key card malformed or its checksum wrong */
#define CRYPT_ERR_KEYGEN (-24)           /* key pair generation failed */
#define CRYPT_ERR_ENCRYPT (-25)          /* public-key encryption failed */
#define CRYPT_ERR_DECRYPT (-26)          /* private-key decryption failed */
#define CRYPT_ERR_NO_SIGNER (-27)        /* the signature names no signer serial */

/* ---- Engines -------------------------------------------------------------------------- */

#define CRYPT_ENGINE_SOFTWARE 0       /* RSA in the library's own arithmetic, key files */
#define CRYPT_ENGINE_ETOKEN 2         /* PKCS#11 token module of the eToken family */
#define CRYPT_ENGINE_SYSTEM 3         /* system provider: temporary in-process key containers */
#define CRYPT_ENGINE_EXTENDED_TOKEN 5 /* PKCS#11 module with the vendor's extended functions */
#define CRYPT_ENGINE_ISBC_TOKEN 6     /* PKCS#11 module of the ISBC token */
#define CRYPT_ENGINE_COUNT 7          /* rows 0..6; rows 1 and 4 are always empty */

/* ---- Control codes (Crypt_Ctrl_*) ----------------------------------------------------- */

#define CRYPT_CTRL_PRESENT 0          /* all rows: 1 when the row is present, else 0 */
#define CRYPT_CTRL_STATUS 1           /* all rows: status word (0 = ready) */
#define CRYPT_CTRL_SET_PIN 2          /* tokens: PIN string; null or empty clears it */
#define CRYPT_CTRL_LOAD_MODULE 3      /* tokens: module path string */
#define CRYPT_CTRL_SLOT_COUNT 4       /* tokens: number of slots holding a token */
#define CRYPT_CTRL_TOKEN_NAME 5       /* tokens: slot index, output buffer, output size */
#define CRYPT_CTRL_SELECT_SLOT 6      /* tokens: slot index */
#define CRYPT_CTRL_LIST_SECRET_KEYS 7 /* tokens: CryptKeyHandle array, capacity */
#define CRYPT_CTRL_LIST_PUBLIC_KEYS 8 /* tokens: CryptKeyHandle array, capacity */
#define CRYPT_CTRL_KEY_BITS 11        /* engine 0: key handle -> modulus bits */
#define CRYPT_CTRL_DELETE_KEY 13      /* tokens: key serial */
#define CRYPT_CTRL_INIT_TOKEN 14      /* extended token engine: slot index */
#define CRYPT_CTRL_READ_DATA 15       /* tokens: label, output buffer, output size */
#define CRYPT_CTRL_WRITE_DATA 16      /* tokens: label, data, length */
#define CRYPT_CTRL_DELETE_DATA 17     /* tokens: label */
#define CRYPT_CTRL_TOKEN_INFO 18      /* engines 2 and 5: vendor-specific token information */
#define CRYPT_CTRL_PIN_LAST_TRY 19    /* tokens: 1 when the user PIN has one try left */
#define CRYPT_CTRL_PIN_LOCKED 20      /* tokens: 1 when the user PIN is locked */
#define CRYPT_CTRL_KERNEL_NAME                              \
  21 /* engine 0: output buffer, output size -> the name of \
        the arithmetic kernel in use (VESK_KERNEL picks one \
        at Crypt_Initialize), its length */

/* ---- Key handle ----------------------------------------------------------------------- */

#define CRYPT_KEY_EMPTY 0
#define CRYPT_KEY_SECRET 1
#define CRYPT_KEY_PUBLIC 2

#define CRYPT_KEY_FLAG_TOKEN_EXPORT 0x1u /* public key whose check value says a token made it */

#define CRYPT_KEY_NAME_SIZE 24

/* Storage belongs to the caller; the library fills it when a key is opened or generated and
 * clears it in Crypt_CloseKey. Start from an all-zero handle.
 *
 * On the 32-bit target the record is 44 bytes with the key object at offset 32. On 64-bit
 * Linux the key object pointer is 8 bytes (offset 32 is already 8-aligned, so no padding is
 * inserted): flags move to offset 40, created to 44, and the record is 48 bytes. Only the
 * size of the pointer differs; the other fields keep their order and widths. */
typedef struct CryptKeyHandle {
  int16_t engine;                 /* engine number 0..6 */
  uint16_t kind;                  /* CRYPT_KEY_SECRET, CRYPT_KEY_PUBLIC or CRYPT_KEY_EMPTY */
  uint32_t serial;                /* key serial: identifies the key in files and tokens */
  char name[CRYPT_KEY_NAME_SIZE]; /* owner's name (user ID), zero-terminated */
  void* key;                      /* engine-owned key material; released by Crypt_CloseKey */
  uint32_t flags;                 /* CRYPT_KEY_FLAG_ bits */
  uint32_t created;               /* public keys from key data: creation time (Unix), else 0 */
} CryptKeyHandle;

#define CRYPT_KEY_HANDLE_SIZE (40 + sizeof(void*))

#ifdef __cplusplus
static_assert(sizeof(CryptKeyHandle) == CRYPT_KEY_HANDLE_SIZE, "CryptKeyHandle layout");
#else
_Static_assert(sizeof(CryptKeyHandle) == CRYPT_KEY_HANDLE_SIZE, "CryptKeyHandle layout");
#endif
/* 32-bit hosts allocate the handle as 44 bytes. */
#if defined(__i386__) || defined(_M_IX86)
#ifdef __cplusplus
static_assert(sizeof(CryptKeyHandle) == 44, "CryptKeyHandle is 44 bytes on 32-bit x86");
#else
_Static_assert(sizeof(CryptKeyHandle) == 44, "CryptKeyHandle is 44 bytes on 32-bit x86");
#endif
#endif

/* ---- Hash selector -------------------------------------------------------------------- */

#define CRYPT_HASH_MD5 1
#define CRYPT_HASH_SHA256 2

/* Key lookup of Crypt_Verify2: open the public key of `serial` into `handle` (all zero on
 * entry) and return 0, or return any other value, which Crypt_Verify2 then returns unchanged.
 * The library closes the handle itself after the verification. */
typedef int (*CryptKeyLookup)(uint32_t serial, CryptKeyHandle* handle, void* value1, void* value2);

/* ---- Library -------------------------------------------------------------------------- */

/* VESK_KERNEL=portable|portable32|adx|ifma in the environment picks the arithmetic kernel; an unknown
 * name or a kernel the processor lacks is refused with CRYPT_ERR_UNSUPPORTED and a line on the
 * standard error output. */
VESK_API int Crypt_Initialize(void);
VESK_API int Crypt_Done(void);

/* Codes 0 and 1 are answered for every row; other codes go to the engine. The three value
 * variants deliver their third argument as the single value of the code. */
VESK_API int Crypt_Ctrl_Null(int engine, int code);
VESK_API int Crypt_Ctrl_Int(int engine, int code, int value);
VESK_API int Crypt_Ctrl_Ptr(int engine, int code, void* value);
VESK_API int Crypt_Ctrl_String(int engine, int code, const char* value);
/* For the codes that take two or three values (5, 7, 8, 15, 16, 21): the values in the order of
 * the code's table row, each as an integer wide enough for a pointer; unused ones 0. */
VESK_API int Crypt_Ctrl_Args(int engine, int code, intptr_t value1, intptr_t value2, intptr_t value3);

/* CRYPT_HASH_MD5 or CRYPT_HASH_SHA256 for every later Crypt_Sign / Crypt_Sign2. */
VESK_API int Crypt_SetHashAlg(int hashAlg);
/* Modulus size in bits, rounded up to a multiple of 8. */
VESK_API int Crypt_GetKeyBits(const CryptKeyHandle* key);
/* Releases the key material and zeroes the whole handle. */
VESK_API int Crypt_CloseKey(CryptKeyHandle* key);

/* ---- Key cards and key generation ----------------------------------------------------- */

VESK_API int Crypt_GenKeyCard(char* output, int outputSize, const char* userId, uint32_t userKey);
VESK_API int Crypt_GenKeyCardToFile(const char* path, const char* userId, uint32_t userKey);
/* userId receives at least 21 bytes. */
VESK_API int Crypt_ReadKeyCardFromFile(const char* path, uint32_t* userKey, char* userId);
VESK_API int Crypt_GenKey(int engine, const char* keyCard, int keyCardLength, CryptKeyHandle* secretKey,
                          CryptKeyHandle* publicKey, int bits);
VESK_API int Crypt_GenKeyFromFile(int engine, const char* keyCardPath, CryptKeyHandle* secretKey,
                                  CryptKeyHandle* publicKey, int bits);
/* Key pair of `bits` (508..2048 on engine 0) for the given serial and owner's name. */
VESK_API int Crypt_GenKey2(int engine, uint32_t serial, const char* userId, CryptKeyHandle* secretKey,
                           CryptKeyHandle* publicKey, int bits);

/* ---- Opening keys --------------------------------------------------------------------- */

VESK_API int Crypt_OpenSecretKey(int engine, const char* text, int length, const char* passphrase, CryptKeyHandle* key);
VESK_API int Crypt_OpenSecretKeyFromFile(int engine, const char* path, const char* passphrase, CryptKeyHandle* key);
VESK_API int Crypt_OpenSecretKeyFromStore(int engine, uint32_t serial, CryptKeyHandle* key);
VESK_API int Crypt_OpenSecretKey2(int engine, const char* block, int length, const char* passphrase,
                                  CryptKeyHandle* key);
/* serial 0 takes the first key; certifier may be null (no certification checked). */
VESK_API int Crypt_OpenPublicKey(int engine, const char* text, int length, uint32_t serial, CryptKeyHandle* key,
                                 const CryptKeyHandle* certifier);
VESK_API int Crypt_OpenPublicKeyFromFile(int engine, const char* path, uint32_t serial, CryptKeyHandle* key,
                                         const CryptKeyHandle* certifier);
VESK_API int Crypt_OpenPublicKeyFromStore(int engine, uint32_t serial, CryptKeyHandle* key);
VESK_API int Crypt_OpenPublicKey2(int engine, const char* block, int length, CryptKeyHandle* key);

/* ---- Export and import ---------------------------------------------------------------- */

/* passphrase null or empty: the key is written unprotected. */
VESK_API int Crypt_ExportSecretKey(char* output, int outputSize, const char* passphrase,
                                   const CryptKeyHandle* secretKey);
VESK_API int Crypt_ExportSecretKeyToFile(const char* path, const char* passphrase, const CryptKeyHandle* secretKey);
VESK_API int Crypt_ExportPublicKey(char* output, int outputSize, const CryptKeyHandle* publicKey,
                                   const CryptKeyHandle* certifier);
VESK_API int Crypt_ExportPublicKeyToFile(const char* path, const CryptKeyHandle* publicKey,
                                         const CryptKeyHandle* certifier);
VESK_API int Crypt_ImportSecretKey(int engine, const char* text, int length, const char* passphrase);
VESK_API int Crypt_ImportSecretKeyFromFile(int engine, const char* path, const char* passphrase);
VESK_API int Crypt_ImportPublicKey(int engine, const char* text, int length, uint32_t serial,
                                   const CryptKeyHandle* certifier);
VESK_API int Crypt_ImportPublicKeyFromFile(int engine, const char* path, uint32_t serial,
                                           const CryptKeyHandle* certifier);

/* ---- Signatures ----------------------------------------------------------------------- */

/* Writes the signed document (text envelope "SM"); 0 when it does not fit. */
VESK_API int Crypt_Sign(const char* text, int length, char* output, int outputSize, const CryptKeyHandle* secretKey);
/* Writes only the armored signature block over the text's bytes as given. */
VESK_API int Crypt_Sign2(const char* text, int length, char* output, int outputSize, const CryptKeyHandle* secretKey);
/* On success *text points at the signed text inside `document` and *textLength is its length;
 * either out pointer may be null. */
VESK_API int Crypt_Verify(const char* document, int length, const char** text, int* textLength,
                          const CryptKeyHandle* publicKey);
/* Text with an inline "BEGIN SIGNATURE" ... "END SIGNATURE" block; the signer's public key is
 * opened by `lookup` for the serial named in the signature. *signerSerial (may be null)
 * receives that serial. */
VESK_API int Crypt_Verify2(const char* text, int length, CryptKeyLookup lookup, void* value1, void* value2,
                           uint32_t* signerSerial);
/* Verifies an armored signature block (as made by Crypt_Sign2) over the text's bytes. */
VESK_API int Crypt_Verify3(const char* text, int length, const char* signature, int signatureLength,
                           const CryptKeyHandle* publicKey);
/* Normalises a text with an inline signature (runs of spaces and tabs become one space, runs
 * of CR and LF one LF), splits off the signature and verifies it. On success *signedText points at
 * the normalised signed text, zero-terminated, in storage of the library: it stays valid until
 * the next Crypt_Verify_Detached call or Crypt_Done, whichever comes first. */
VESK_API int Crypt_Verify_Detached(const char* text, int length, const char** signedText, int* signedTextLength,
                                   const CryptKeyHandle* publicKey);

/* ---- Message encryption --------------------------------------------------------------- */

/* Result: hex characters written. */
VESK_API int Crypt_Encrypt(const char* text, int length, char* output, int outputSize, const CryptKeyHandle* publicKey);
/* Result: plaintext bytes written. */
VESK_API int Crypt_Decrypt(const char* hexText, int length, char* output, int outputSize,
                           const CryptKeyHandle* secretKey);
/* A length below 0 also counts the terminating zero. Result: radix-64 characters written. */
VESK_API int Crypt_EncryptLong(const char* text, int length, char* output, int outputSize,
                               const CryptKeyHandle* publicKey);
VESK_API int Crypt_DecryptLong(const char* armoredText, int length, char* output, int outputSize,
                               const CryptKeyHandle* secretKey);

#ifdef __cplusplus
}
#endif

#endif /* VESK_H */
